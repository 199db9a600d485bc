// Legendre, Bessel J and spherical harmonics against scipy.special values (fixture written by
// gen_function_references.py), evaluated through the language itself.
#include "core/expr/parser_engine.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using velorim::expr::ParserEngine;
using velorim::expr::Value;

// Evaluates calls of the special functions written as expression text and checks them against a
// fixture, closed forms and edge arguments. The fixture test assembles each call from a function
// name and an argument list; the other tests write the expressions out. Most go through eval_text,
// which supplies a single dummy sample because those expressions do not use x. The last test
// checks that very large orders raise an error and that the largest permitted one still computes.
Value eval_text(const std::string& expression) {
    const ParserEngine parser;
    return parser.safe_evaluate_1d(parser.build_1d_function(expression), Value::array({0.0}));
}

// NaN has to be handled first, because EXPECT_NEAR fails on it even when both sides are NaN. The
// bound is relative above magnitude 1 and absolute below.
void expect_close(double actual, double expected, const std::string& what) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what;
        return;
    }
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
}

TEST(SpecialFunctions, MatchScipyReferenceValues) {
    std::ifstream in(std::string(VELORIM_FIXTURES_DIR) + "/expr/function_references.tsv");
    ASSERT_TRUE(in) << "fixture missing";
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string function, args, re_text, im_text;
        std::getline(fields, function, '\t');
        std::getline(fields, args, '\t');
        std::getline(fields, re_text, '\t');
        std::getline(fields, im_text, '\t');
        std::string call_args = args;
        // The fixture separates arguments with single spaces, so "2 0.5" becomes legendre(2,0.5).
        for (char& c : call_args) c = c == ' ' ? ',' : c;
        const std::string expression = function + "(" + call_args + ")";
        const Value v = eval_text(expression);
        expect_close(v.re.at(0), std::stod(re_text), expression);
        if (function == "sph_harm") {
            // Stops the test before the imaginary part of a real value is read.
            ASSERT_TRUE(v.is_complex()) << expression;
            expect_close(v.im.at(0), std::stod(im_text), expression + " (imag)");
        }
        ++checked;
    }
    // Keeps a fixture holding only comments or blank lines from passing unnoticed.
    EXPECT_GT(checked, 0);
}

TEST(SpecialFunctions, ClosedFormsAndConventions) {
    // The arguments of sph_harm are m, n, azimuth and polar angle: moving the azimuth from 0 to
    // pi/2 multiplies the m = 1 value by i, which shifts it from the real to the imaginary column.
    // For legendre(-3, 0.5) the reflected degree is 2, and P_2(0.5) = (3*0.25 - 1)/2 = -0.125.
    const struct {
        const char* expression;
        double re;
        double im;
    } cases[] = {
        {"legendre(2.9, 0.5)", -0.125, 0},                 // n truncated toward zero
        {"legendre(-3, 0.5)", -0.125, 0},                  // P_{-n-1} = P_n
        {"legendre(-1.5, 0.3)", 1.0, 0},                   // -1.5 -> -1 -> P_0
        {"bessel(0.5, 2)", std::sqrt(2 / (M_PI * 2)) * std::sin(2.0), 0},
        {"bessel(-0.5, 2)", std::sqrt(2 / (M_PI * 2)) * std::cos(2.0), 0},
        {"bessel(3, -2) + bessel(3, 2)", 0, 0},            // odd order: odd function
        {"sph_harm(1, 1, 0, pi/2)", -std::sqrt(3 / (8 * M_PI)), 0},  // Condon–Shortley sign
        {"sph_harm(1, 1, pi/2, pi/2)", 0, -std::sqrt(3 / (8 * M_PI))},
        {"sph_harm(-1, 1, 0, pi/2)", std::sqrt(3 / (8 * M_PI)), 0},
        {"sph_harm(3, 2, 0.4, 1)", 0, 0},                  // |m| > n: zero
        {"sph_harm(0, -1, 0.4, 1)", 0, 0},
        {"sph_harm(1.9, 1.2, 0, pi/2)", -std::sqrt(3 / (8 * M_PI)), 0},  // m, n truncated
    };
    for (const auto& c : cases) {
        const Value v = eval_text(c.expression);
        EXPECT_NEAR(v.re.at(0), c.re, 1e-14) << c.expression;
        // Real results have no imaginary part to read, so it counts as 0.
        EXPECT_NEAR(v.is_complex() ? v.im.at(0) : 0.0, c.im, 1e-14) << c.expression;
    }
}

TEST(SpecialFunctions, ArraysAndNonFiniteArguments) {
    const ParserEngine parser;
    const Value x = Value::array({-1.0, 0.0, 1.0, NAN, INFINITY});
    const Value p = parser.build_1d_function("legendre(3, x)")(x);
    EXPECT_EQ(p.re[0], -1.0);
    EXPECT_EQ(p.re[2], 1.0);
    EXPECT_TRUE(std::isnan(p.re[3]));
    const Value j = parser.build_1d_function("bessel(x, 1)")(x);  // the order may vary too
    EXPECT_NEAR(j.re[1], 0.7651976865579666, 1e-14);
    // A fractional order has no real value at x = -1, hence NaN, while the integer order 3 above
    // accepts -2. At infinity the function has decayed to 0.
    const Value j_inf = parser.build_1d_function("bessel(1.5, x)")(x);
    EXPECT_TRUE(std::isnan(j_inf.re[0]));
    EXPECT_TRUE(std::isnan(j_inf.re[3]));
    EXPECT_EQ(j_inf.re[4], 0.0);
    const Value y = parser.build_1d_function("sph_harm(0, 0, x, x)")(x);
    EXPECT_NEAR(y.re[1], 0.5 / std::sqrt(M_PI), 1e-15);
    // 1/0*0 is inf*0 = NaN, so the order itself is NaN; the result is NaN rather than an error.
    EXPECT_TRUE(std::isnan(parser.build_1d_function("legendre(x*0+1/0*0, 1)")(Value::scalar(1)).re[0]));
}

TEST(SpecialFunctions, HugeDegreesAreRefusedNotComputed) {
    const ParserEngine parser;
    // Large negative orders are refused too, and so is an order computed from the samples: x*1e5
    // at 0.5 is 50000.
    for (const char* expression : {"legendre(1e9, x)", "sph_harm(0, 1e9, x, 1)", "sph_harm(-1e12, 3, x, 1)",
                                   "bessel(-5e300, x)", "bessel(x*1e5, 1)"}) {
        EXPECT_THROW(parser.safe_evaluate_1d(parser.build_1d_function(expression), Value::array({0.5})), velorim::Error)
            << expression;
    }
    // The loop above already requires this expression to throw; here only the wording is checked.
    try {
        parser.safe_evaluate_1d(parser.build_1d_function("legendre(1e9, x)"), Value::array({0.5}));
    } catch (const velorim::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Erro no cálculo 1D: legendre: a ordem n = 1e+09 passa do máximo de 10000");
    }
    // The maximum is inclusive: degree 10000 is still computed and stays finite.
    EXPECT_TRUE(std::isfinite(parser.build_1d_function("legendre(10000, x)")(Value::array({0.3})).re[0]));
}

}  // namespace
