#pragma once
// An expression of x compiled once with named scalar slots, for callers that evaluate the same
// formula many times with new numbers, such as a least-squares fit of a user's model:
//
//   CompiledExpression model = compile_with_slots("A*exp(-x/tau)+c", {"A", "tau", "c"});
//   model.eval(x, {{2.0, 0.5, 0.1}}, out);   // out[i] = model at x[i]; no parsing, no lookup
//
// Names are looked up in x first, then the slots, then the table of functions and constants
// (so a slot named e hides Euler's number). A slot value is a single number. The result's real
// part is written; an expression that does not use x fills `out` with its one value.
#include "core/expr/program.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velorim::expr {

class CompiledExpression {
public:
    const std::vector<std::string>& slot_names() const { return slot_names_; }
    const std::string& expression() const { return expression_; }

    // x.size() == out.size() and slot_values.size() == slot_names().size(), else velorim::Error.
    // Domain problems give NaN or infinities in `out`, never an error; a legendre/sph_harm degree
    // above the allowed maximum coming from a slot throws velorim::Error. Reentrant.
    void eval(std::span<const double> x, std::span<const double> slot_values, std::span<double> out) const;

private:
    friend CompiledExpression compile_with_slots(std::string_view, std::vector<std::string>);
    std::string expression_;
    std::vector<std::string> slot_names_;
    Program program_;
};

// Parses and checks the expression once. Throws velorim::Error with the Portuguese description
// (syntax error, name not defined, wrong number of arguments), without any prefix.
CompiledExpression compile_with_slots(std::string_view expression, std::vector<std::string> slot_names);

}  // namespace velorim::expr
