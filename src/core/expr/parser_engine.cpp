/*
 * Ties parsing, parameters and evaluation together. Building parses the expression once and stores
 * it with a copy of the parameters; each call of the evaluator first resolves deferred parameters
 * for its samples, then evaluates. The safe wrappers run that same call and put a prefix on the
 * message of whatever fails.
 */
#include "core/expr/parser_engine.h"

#include "core/expr/evaluation.h"
#include "core/expr/parameter_list.h"
#include "base/error.h"

#include <new>

namespace velorim::expr {

namespace {

template <class Call>
Value with_prefix(const char* prefix, Call&& call) {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so it must be caught first to get this readable
        // message instead of its own what().
        throw Error(std::string(prefix) + "memória insuficiente para avaliar a expressão");
    } catch (const std::exception& e) {
        throw Error(std::string(prefix) + e.what());
    }
}

}  // namespace

Evaluator1D::Evaluator1D(ParsedPtr expression, ParameterMap parameters)
    : expression_(std::move(expression)), parameters_(std::move(parameters)) {}

Value Evaluator1D::operator()(const Value& x) const {
    if (!has_deferred(parameters_)) return evaluate(*expression_, parameters_, &x, nullptr);
    // y is 0 inside deferred parameters but stays unbound in the main expression. The map is
    // resolved anew on every call because its arrays follow the shape of x.
    return evaluate(*expression_, resolve_parameters(parameters_, &x, nullptr), &x, nullptr);
}

Evaluator2D::Evaluator2D(ParsedPtr expression, ParameterMap parameters)
    : expression_(std::move(expression)), parameters_(std::move(parameters)) {}

Value Evaluator2D::operator()(const Value& x, const Value& y) const {
    if (!has_deferred(parameters_)) return evaluate(*expression_, parameters_, &x, &y);
    return evaluate(*expression_, resolve_parameters(parameters_, &x, &y), &x, &y);
}

ParameterMap ParserEngine::parse_parameters(std::string_view text_content) const {
    return read_parameter_list(text_content);
}

ParameterMap ParserEngine::_resolve_params(const ParameterMap& parameters, const Value* x, const Value* y) const {
    return resolve_parameters(parameters, x, y);
}

// The parameters are copied, so later changes to the caller's map do not affect the evaluator. A
// syntax error is stored in the parsed form rather than thrown here.
Evaluator1D ParserEngine::build_1d_function(std::string expression, const ParameterMap& parameters) const {
    return Evaluator1D(parse_expression(std::move(expression)), parameters);
}

Evaluator2D ParserEngine::build_2d_function(std::string expression, const ParameterMap& parameters) const {
    return Evaluator2D(parse_expression(std::move(expression)), parameters);
}

Value ParserEngine::safe_evaluate_1d(const Evaluator1D& func, const Value& x_array) const {
    return with_prefix("Erro no cálculo 1D: ", [&] { return func(x_array); });
}

Value ParserEngine::safe_evaluate_2d(const Evaluator2D& func, const Value& x_grid, const Value& y_grid) const {
    return with_prefix("Erro no cálculo 2D: ", [&] { return func(x_grid, y_grid); });
}

}  // namespace velorim::expr
