#pragma once
// Turns a parsed expression into a Program for given name bindings. Name, call and type errors
// are found here and thrown as velorim::Error with a Portuguese description.
#include "core/expr/name_table.h"
#include "core/expr/program.h"
#include "core/expr/syntax_tree.h"

#include <complex>
#include <functional>
#include <string>

namespace velorim::expr {

struct NameBinding {
    enum class Kind { Undefined, Function, Number, Slot, Input, Text, Unresolved };
    Kind kind = Kind::Undefined;
    FunctionEntry function{};
    std::complex<double> number{};  // Number
    std::uint32_t index = 0;        // Slot or Input
    bool complex = false;           // Input holds complex values
    std::string reason;             // Unresolved: why the deferred parameter has no value
};

using NameResolver = std::function<NameBinding(const std::string&)>;

// `slot_count` scalar slots are numbered 0.. and read at run time (Program::slot_scalars).
Program compile(const ParsedExpression& parsed, const NameResolver& resolve, std::uint32_t slot_count = 0);

}  // namespace velorim::expr
