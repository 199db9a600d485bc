// The expression grammar: precedence, grouping, signs, number forms, and what it refuses.
#include "core/expr/parser_engine.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using velorim::expr::ParserEngine;
using velorim::expr::Value;

// Feeds expression texts to the parser and compares either the number or the error message that
// comes back. Values come from calling the built function directly on a scalar x, while messages
// come from the safe evaluation, which puts its prefix before the description. Building a faulty
// expression does not throw, so both helpers have to call the function before an error can show.
// The tests themselves are tables of cases, so a new rule of the language usually means a new row.
double eval_at(const std::string& expression, double x) {
    const ParserEngine parser;
    const Value v = parser.build_1d_function(expression)(Value::scalar(x));
    return v.re.at(0);
}

// Evaluates over two samples rather than a scalar, so that x in the place of an order, as in
// legendre(x, 0.5), really is a set of values and is refused. An expression that succeeds gives
// "", which matches none of the expected messages.
std::string failure_of(const std::string& expression) {
    const ParserEngine parser;
    try {
        parser.safe_evaluate_1d(parser.build_1d_function(expression), Value::array({1.0, 2.0}));
    } catch (const velorim::Error& e) {
        return e.what();
    }
    return "";
}

// Rows whose expression does not use x carry 0 there as a filler.
struct ValueCase {
    const char* expression;
    double x;
    double expected;
};

TEST(Grammar, PrecedenceGroupingAndSigns) {
    // The numbers are chosen so that another grouping gives another result: 2**3**2 is 2**9 = 512,
    // not 8**2 = 64, and x* -2 ** 2 at x = 1 is -(2**2) = -4, not 4.
    const ValueCase cases[] = {
        {"2**3**2", 0, 512},           // ** groups right to left
        {"-x**2", 3, -9},              // ** binds tighter than a sign on its left
        {"2**-1", 0, 0.5},             // the right operand may carry a sign
        {"2**-x**2", 1, 0.5},
        {"(-x)**2", 3, 9},
        {"--x", 3, 3},
        {"-+-x", 3, 3},
        {"1-2-3", 0, -4},              // left to right
        {"2/4/2", 0, 0.25},
        {"2*3**2", 0, 18},
        {"1+2*3", 0, 7},
        {"(1+2)*3", 0, 9},
        {"7/2", 0, 3.5},               // true division
        {"2*-x", 3, -6},
        {"x* -2 ** 2", 1, -4},
        {" \t1 +\tx ", 2, 3},
        {"exp(-x**2)", 2, std::exp(-4.0)},
        {"sin ( x )", 0.5, std::sin(0.5)},
        {"legendre(2, x)", 0.5, -0.125},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(eval_at(c.expression, c.x), c.expected) << c.expression;
}

TEST(Grammar, NumberForms) {
    // A literal beyond the range of double is no error: 1e999 becomes infinity and 1e-999 becomes
    // 0. Leading zeros are accepted and the number stays decimal.
    const ValueCase cases[] = {
        {"12", 0, 12}, {"3.5", 0, 3.5}, {".5", 0, 0.5}, {"2.", 0, 2}, {"1e-3", 0, 1e-3},
        {"6.02E23", 0, 6.02e23}, {"1e+2", 0, 100}, {"1e999", 0, INFINITY}, {"1e-999", 0, 0},
        {"007", 0, 7},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(eval_at(c.expression, c.x), c.expected) << c.expression;
}

TEST(Grammar, ConstantsOfTheTable) {
    const ValueCase cases[] = {
        {"pi", 0, M_PI},          {"e", 0, M_E},                  {"hbar", 0, 1.054571817e-34},
        {"h_planck", 0, 6.62607015e-34}, {"eps_0", 0, 8.8541878128e-12}, {"mu_0", 0, 1.25663706212e-06},
        {"c_light", 0, 299792458}, {"e_charge", 0, 1.602176634e-19}, {"m_e", 0, 9.1093837015e-31},
    };
    // Exact comparison, unlike the tables above: each constant must be the very double its literal
    // gives.
    for (const auto& c : cases) EXPECT_EQ(eval_at(c.expression, c.x), c.expected) << c.expression;
}

TEST(Grammar, ErrorsCarryThePrefixAndADescription) {
    // Positions count from 1 and point at the character that cannot be accepted; when the text
    // ends too early they point one past it, so "x+" reports 3 and the empty text 1. In "1e" no
    // exponent digits follow, so the number ends at 1 and e is taken as a name at position 2. In
    // "x***2" the first two stars form the operator and the third, at position 4, is the stray
    // one. Errors about names, argument counts and argument kinds carry no position.
    const struct {
        const char* expression;
        const char* message;
    } cases[] = {
        {"x^2", "Erro no cálculo 1D: erro de sintaxe na posição 2: '^' não é um operador; a potência se escreve **"},
        {"2x", "Erro no cálculo 1D: erro de sintaxe na posição 2: número seguido de um nome; a multiplicação precisa de '*'"},
        {"2 x", "Erro no cálculo 1D: erro de sintaxe na posição 3: falta um operador entre dois valores"},
        {"", "Erro no cálculo 1D: erro de sintaxe na posição 1: expressão vazia"},
        {"x+", "Erro no cálculo 1D: erro de sintaxe na posição 3: fim inesperado da expressão"},
        {"(x", "Erro no cálculo 1D: erro de sintaxe na posição 3: ')' esperado antes do fim da expressão"},
        {"x)", "Erro no cálculo 1D: erro de sintaxe na posição 2: ')' sem '(' correspondente"},
        {"x***2", "Erro no cálculo 1D: erro de sintaxe na posição 4: caractere inesperado '*'"},
        {"1e", "Erro no cálculo 1D: erro de sintaxe na posição 2: número seguido de um nome; a multiplicação precisa de '*'"},
        {"1.2.3", "Erro no cálculo 1D: erro de sintaxe na posição 4: número malformado"},
        {"x, 2", "Erro no cálculo 1D: erro de sintaxe na posição 2: ',' fora de uma lista de argumentos"},
        {"x = 2", "Erro no cálculo 1D: erro de sintaxe na posição 3: caractere inesperado '='"},
        {"y", "Erro no cálculo 1D: nome não definido: y"},
        {"foo(x)", "Erro no cálculo 1D: nome não definido: foo"},
        {"sin", "Erro no cálculo 1D: a função sin precisa de argumentos entre parênteses"},
        {"pi(2)", "Erro no cálculo 1D: pi não é uma função"},
        {"x(2)", "Erro no cálculo 1D: x não é uma função"},
        {"legendre(2)", "Erro no cálculo 1D: número errado de argumentos para legendre: esperados 2, recebidos 1"},
        {"sin(x, 1)", "Erro no cálculo 1D: número errado de argumentos para sin: esperados 1, recebidos 2"},
        {"sph_harm()", "Erro no cálculo 1D: número errado de argumentos para sph_harm: esperados 4, recebidos 0"},
        {"erf(x)", "Erro no cálculo 1D: nome não definido: erf"},
        {"legendre(x, 0.5)", "Erro no cálculo 1D: legendre: a ordem n deve ser um único número, não um conjunto de valores"},
        {"sph_harm(x, 2, 0, 0)", "Erro no cálculo 1D: sph_harm: a ordem m deve ser um único número, não um conjunto de valores"},
        {"bessel(0, sph_harm(0, 1, x, 1))", "Erro no cálculo 1D: bessel não aceita argumentos complexos"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure_of(c.expression), c.message) << c.expression;
}

TEST(Grammar, BuildingNeverFailsOnlyCallingDoes) {
    const ParserEngine parser;
    // The returned function carries the syntax error and throws it at each call, whereas
    // compile_with_slots throws while compiling.
    const auto f = parser.build_1d_function("sin(");
    EXPECT_THROW(f(Value::scalar(1.0)), velorim::Error);
}

}  // namespace
