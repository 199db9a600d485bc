/*
 * Evaluates a parsed expression once against given parameters and optional x and y values.
 * Compilation asks the bindings for each name, and as a side effect they collect the arrays the
 * expression uses along with the common element count and shape. The program then runs over those
 * arrays, first trying the separable grid route when both x and y are given and otherwise taking
 * the general one. The collected inputs are therefore meaningful only after compilation.
 */
#include "core/expr/evaluation.h"
#include "base/excerpt.h"

#include "core/expr/compiler.h"
#include "core/expr/name_table.h"
#include "core/expr/program_runner.h"
#include "core/expr/separable_grid.h"
#include "base/error.h"

#include <map>
#include <optional>

namespace velorim::expr {

namespace {

// Holds references and raw pointers into the caller's values, which must stay alive and unchanged
// until the program has run.
class Bindings {
public:
    Bindings(const ParameterMap& parameters, const Value* x, const Value* y) : parameters_(parameters), x_(x), y_(y) {}

    NameBinding resolve(const std::string& name) {
        // The coordinates hide parameters of the same name, and parameters hide standard functions
        // and constants. Without an x value, the name x falls through to the parameters.
        if (name == "x" && x_) return bind_value(name, *x_);
        if (name == "y" && y_) return bind_value(name, *y_);
        if (const ParameterValue* p = parameters_.find(name)) return bind_parameter(name, *p);
        if (const NameEntry* entry = standard_names().find(name)) {
            NameBinding b;
            if (const auto* f = std::get_if<FunctionEntry>(entry)) {
                b.kind = NameBinding::Kind::Function;
                b.function = *f;
            } else {
                b.kind = NameBinding::Kind::Number;
                b.number = std::get<double>(*entry);
            }
            return b;
        }
        return NameBinding{};
    }

    const std::vector<InputArray>& inputs() const { return inputs_; }
    std::size_t count() const { return count_; }
    const std::vector<std::size_t>& shape() const { return shape_; }
    // Empty when the name was not used as an array, which includes a scalar x or one the
    // expression does not mention.
    std::optional<std::uint32_t> input_of(const std::string& name) const {
        const auto known = input_of_name_.find(name);
        if (known == input_of_name_.end()) return std::nullopt;
        return known->second;
    }

private:
    const ParameterMap& parameters_;
    const Value* x_;
    const Value* y_;
    std::vector<InputArray> inputs_;
    std::map<std::string, std::uint32_t> input_of_name_;
    std::size_t count_ = 0;
    std::vector<std::size_t> shape_;

    NameBinding bind_parameter(const std::string& name, const ParameterValue& p) {
        NameBinding b;
        if (const auto* number = std::get_if<double>(&p)) {
            b.kind = NameBinding::Kind::Number;
            b.number = *number;
        } else if (std::holds_alternative<std::string>(p)) {
            // Text and failed parameters are returned as kinds and not thrown here, leaving the
            // compiler to word the error according to how the name was used.
            b.kind = NameBinding::Kind::Text;
        } else if (const auto* deferred = std::get_if<DeferredParameter>(&p)) {
            b.kind = NameBinding::Kind::Unresolved;
            b.reason = deferred->failure;
        } else {
            return bind_value(name, std::get<Value>(p));
        }
        return b;
    }

    NameBinding bind_value(const std::string& name, const Value& v) {
        NameBinding b;
        // A one-number value becomes a constant, so it can be folded and does not influence the
        // sample count.
        if (v.is_scalar()) {
            b.kind = NameBinding::Kind::Number;
            b.number = {v.re.front(), v.is_complex() ? v.im.front() : 0.0};
            return b;
        }
        // The first array met fixes count and shape, and later ones must have as many elements.
        // Testing the list instead of the count keeps an empty first array valid as the reference.
        if (inputs_.empty()) {
            count_ = v.size();
            shape_ = v.shape;
        } else if (v.size() != count_) {
            throw Error("os valores de " + excerpt(name) + " não têm a forma das amostras");
        }
        b.kind = NameBinding::Kind::Input;
        b.complex = v.is_complex();
        // A repeated name reuses its input: in x*x both operands get the same index. Indices stay
        // valid because inputs are only appended.
        const auto known = input_of_name_.find(name);
        if (known != input_of_name_.end()) {
            b.index = known->second;
            return b;
        }
        b.index = static_cast<std::uint32_t>(inputs_.size());
        inputs_.push_back(InputArray{v.re.data(), v.is_complex() ? v.im.data() : nullptr});
        input_of_name_.emplace(name, b.index);
        return b;
    }
};

}  // namespace

Value evaluate(const ParsedExpression& parsed, const ParameterMap& parameters, const Value* x, const Value* y) {
    Bindings bindings(parameters, x, y);
    // Must precede the calls to inputs, count and shape below, since resolving the names is what
    // fills them.
    const Program program = compile(parsed, [&](const std::string& name) { return bindings.resolve(name); });
    if (x && y) {
        std::optional<Value> on_grid = run_on_separable_grid(program, bindings.inputs(), bindings.input_of("x"),
                                                             bindings.input_of("y"), *x, *y, bindings.shape());
        // An empty result means the grid route did not apply, and the general run below takes over
        // with the same program and inputs.
        if (on_grid) return std::move(*on_grid);
    }
    return run_program(program, bindings.inputs(), bindings.count(), bindings.shape());
}

}  // namespace velorim::expr
