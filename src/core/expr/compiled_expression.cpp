/*
 * Compiles a formula in x into a reusable program and runs it on real samples. Compilation parses
 * the text, binds each name through a local resolver and keeps the program with the slot names;
 * evaluation checks sizes and hands samples and slot values to the runner. Slot values are matched
 * to names by position alone.
 */
#include "core/expr/compiled_expression.h"

#include "core/expr/compiler.h"
#include "core/expr/name_table.h"
#include "core/expr/program_runner.h"
#include "base/error.h"

#include <algorithm>

namespace velorim::expr {

CompiledExpression compile_with_slots(std::string_view expression, std::vector<std::string> slot_names) {
    CompiledExpression compiled;
    compiled.expression_ = std::string(expression);
    const ParsedPtr parsed = parse_expression(compiled.expression_);
    const auto resolve = [&](const std::string& name) {
        NameBinding b;
        if (name == "x") {
            b.kind = NameBinding::Kind::Input;
            return b;
        }
        // Searching backwards makes the last of two equal names win: for a, b, a the name a gives
        // slot 2, as rend - slot is 3.
        const auto slot = std::find(slot_names.rbegin(), slot_names.rend(), name);
        if (slot != slot_names.rend()) {
            b.kind = NameBinding::Kind::Slot;
            b.index = static_cast<std::uint32_t>(slot_names.rend() - slot - 1);
            return b;
        }
        if (const NameEntry* entry = standard_names().find(name)) {
            if (const auto* f = std::get_if<FunctionEntry>(entry)) {
                b.kind = NameBinding::Kind::Function;
                b.function = *f;
            } else {
                b.kind = NameBinding::Kind::Number;
                b.number = std::get<double>(*entry);
            }
        }
        return b;
    };
    // The resolver refers to slot_names, so the move below must wait until compilation is over.
    compiled.program_ = compile(*parsed, resolve, static_cast<std::uint32_t>(slot_names.size()));
    compiled.slot_names_ = std::move(slot_names);
    return compiled;
}

void CompiledExpression::eval(std::span<const double> x, std::span<const double> slot_values, std::span<double> out) const {
    if (x.size() != out.size()) throw Error("a saída deve ter o mesmo número de elementos que x");
    if (slot_values.size() != slot_names_.size()) {
        throw Error("esperados " + std::to_string(slot_names_.size()) + " valores de parâmetros, recebidos " +
                    std::to_string(slot_values.size()));
    }
    // The single input is number 0, the default index the resolver leaves in its binding for x;
    // null means no imaginary part.
    const InputArray input{x.data(), nullptr};
    run_program_real(program_, std::span<const InputArray>(&input, 1), out, slot_values);
}

}  // namespace velorim::expr
