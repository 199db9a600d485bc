#pragma once
// ParserEngine: the expression language of the theoretical environment. It reads parameter
// lists and turns expressions into evaluators of x, or of x and y, applied to whole arrays.
//
//   ParserEngine parser;
//   ParameterMap p = parser.parse_parameters("sigma=9\nA=sigma**2");
//   Evaluator2D f = parser.build_2d_function("A*exp(-(x**2+y**2)/(2*sigma**2))", p);
//   auto [x_grid, y_grid] = meshgrid(xs, ys);                // rows are y
//   Value z = parser.safe_evaluate_2d(f, x_grid, y_grid);
//   std::vector<double> drawn = real_part(z);
//
// Building never fails; a faulty expression throws velorim::Error when the evaluator is called.
// The safe wrappers prefix that message with "Erro no cálculo 1D: " / "Erro no cálculo 2D: ".
// An expression that does not use the variables gives a single number (Value::is_scalar()).
// The text is parsed once, when built; each call binds the names (numbers fold into constants,
// deferred parameters become arrays), compiles to an instruction list in microseconds and runs
// it over blocks of the samples. For many calls with changing numbers, see compiled_expression.h.
#include "core/expr/name_table.h"
#include "core/expr/parameter_map.h"
#include "core/expr/syntax_tree.h"
#include "core/expr/value.h"

#include <string>
#include <string_view>

namespace velorim::expr {

// An expression of x with its parameter map, parsed once. Copies share the parsed form.
class Evaluator1D {
public:
    Evaluator1D(ParsedPtr expression, ParameterMap parameters);
    // Resolves the deferred parameters with this x (and y = 0), then computes.
    Value operator()(const Value& x) const;
    const std::string& expression() const { return expression_->source; }

private:
    ParsedPtr expression_;
    ParameterMap parameters_;
};

// An expression of x and y (arrays of one shape, or single numbers) with its parameter map.
class Evaluator2D {
public:
    Evaluator2D(ParsedPtr expression, ParameterMap parameters);
    Value operator()(const Value& x, const Value& y) const;
    const std::string& expression() const { return expression_->source; }

private:
    ParsedPtr expression_;
    ParameterMap parameters_;
};

class ParserEngine {
public:
    // The functions and constants of the language; fixed, shared by every engine.
    const NameTable& safe_dict() const { return standard_names(); }

    // Never fails: faulty lines or pieces contribute nothing. Always holds `_text_box`.
    ParameterMap parse_parameters(std::string_view text_content) const;

    // A copy in which every deferred parameter that computes with these x and y (0 when null)
    // holds its value; one that fails keeps its expression and records why.
    ParameterMap _resolve_params(const ParameterMap& parameters, const Value* x = nullptr,
                                 const Value* y = nullptr) const;

    Evaluator1D build_1d_function(std::string expression, const ParameterMap& parameters = {}) const;
    Evaluator2D build_2d_function(std::string expression, const ParameterMap& parameters = {}) const;

    // Any failure becomes velorim::Error("Erro no cálculo 1D: " + description).
    Value safe_evaluate_1d(const Evaluator1D& func, const Value& x_array) const;
    // Any failure becomes velorim::Error("Erro no cálculo 2D: " + description).
    Value safe_evaluate_2d(const Evaluator2D& func, const Value& x_grid, const Value& y_grid) const;
};

}  // namespace velorim::expr
