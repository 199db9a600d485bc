// What evaluation gives: IEEE results instead of errors, shapes, complex values, wrappers.
#include "core/expr/parser_engine.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using velorim::expr::ParserEngine;
using velorim::expr::Value;

// The samples tables below compare against this value where IEEE arithmetic overflows or divides
// by zero.
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Semantics, DomainProblemsGiveInfinitiesAndNaN) {
    const ParserEngine parser;
    const Value x = Value::array({-1.0, 0.0, 4.0});
    // The samples are a negative number, zero and a positive one, so each row shows both sides of
    // a domain edge. In 10**400 * x the power overflows to infinity first, and infinity times -1,
    // 0 and 4 gives -inf, NaN and inf. The + x*0 after (-8)**(1/3) spreads that single NaN over
    // three samples, as the size check needs.
    const struct {
        const char* expression;
        double expected[3];  // NaN expected where NaN given
    } cases[] = {
        {"1/x", {-1.0, kInf, 0.25}},
        {"x/x", {1.0, NAN, 1.0}},
        {"sqrt(x)", {NAN, 0.0, 2.0}},
        {"log(x)", {NAN, -kInf, std::log(4.0)}},
        {"log10(x)", {NAN, -kInf, std::log10(4.0)}},
        {"arcsin(x/2)", {std::asin(-0.5), 0.0, NAN}},
        {"arccos(x)", {M_PI, M_PI / 2, NAN}},
        {"x**0.5", {NAN, 0.0, 2.0}},
        {"(x-1)**-2", {0.25, 1.0, 1.0 / 9}},
        {"x**-1", {-1.0, kInf, 0.25}},
        {"(-8)**(1/3) + x*0", {NAN, NAN, NAN}},
        {"exp(1000*x)", {0.0, 1.0, kInf}},
        {"10**400 * x", {-kInf, NAN, kInf}},
        {"abs(x)", {1.0, 0.0, 4.0}},
        {"x**3", {-1.0, 0.0, 64.0}},
    };
    for (const auto& c : cases) {
        const Value v = parser.safe_evaluate_1d(parser.build_1d_function(c.expression), x);
        ASSERT_EQ(v.size(), 3u) << c.expression;
        for (int i = 0; i < 3; ++i) {
            // NaN equals nothing, itself included, so it needs its own check; infinities can go
            // through the ordinary comparison.
            if (std::isnan(c.expected[i])) EXPECT_TRUE(std::isnan(v.re[i])) << c.expression << " [" << i << "]";
            else EXPECT_DOUBLE_EQ(v.re[i], c.expected[i]) << c.expression << " [" << i << "]";
        }
    }
}

TEST(Semantics, ShapesFollowTheSamples) {
    const ParserEngine parser;
    const auto f = parser.build_2d_function("x*10 + y");
    const Value x = Value::grid({1, 2, 3, 1, 2, 3}, 2, 3);
    const Value y = Value::grid({0, 0, 0, 5, 5, 5}, 2, 3);
    const Value z = parser.safe_evaluate_2d(f, x, y);
    EXPECT_EQ(z.shape, (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(velorim::expr::real_part(z), (std::vector<double>{10, 20, 30, 15, 25, 35}));

    // An expression without the variables gives one number, not one per sample.
    const Value c = parser.safe_evaluate_1d(parser.build_1d_function("2*pi"), Value::array({1, 2, 3}));
    EXPECT_TRUE(c.is_scalar());
    EXPECT_DOUBLE_EQ(c.re.at(0), 2 * M_PI);

    // Long arrays cross many evaluation blocks; every element is computed.
    std::vector<double> many(1000);
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<double>(i);
    const Value big = parser.build_1d_function("x*2 + 1")(Value::array(many));
    // Exact equality is fair: the values are small integers that a double holds exactly, up to
    // 1999 at i = 999.
    for (std::size_t i = 0; i < many.size(); ++i) ASSERT_EQ(big.re[i], 2.0 * i + 1) << i;

    EXPECT_THROW(parser.safe_evaluate_2d(f, Value::array({1, 2}), Value::array({1, 2, 3})), velorim::Error);
}

TEST(Semantics, ComplexValuesOnlyThroughSphericalHarmonics) {
    const ParserEngine parser;
    const Value x = Value::array({0.0, M_PI / 2});
    const double a = std::sqrt(3 / (8 * M_PI));
    // With these arguments the harmonic is -a*e^(ix): -a at x = 0 and -ai at x = pi/2. Doubling
    // and adding 1 gives 1 - 2a, then 1 - 2ai.
    const Value y = parser.build_1d_function("2*sph_harm(1, 1, x, pi/2) + 1")(x);
    ASSERT_TRUE(y.is_complex());
    EXPECT_NEAR(y.re[0], 1 - 2 * a, 1e-15);
    EXPECT_NEAR(y.im[1], -2 * a, 1e-15);
    EXPECT_NEAR(y.re[1], 1.0, 1e-15);
    // |Y|² is real again; the squared harmonic follows complex arithmetic.
    const Value m = parser.build_1d_function("abs(sph_harm(1, 1, x, pi/2))**2")(x);
    EXPECT_FALSE(m.is_complex());
    EXPECT_NEAR(m.re[1], a * a, 1e-15);
    // Squaring without abs keeps the phase, a²*e^(2ix), so pi/2 gives -a² where |Y|² gave +a².
    const Value s = parser.build_1d_function("sph_harm(1, 1, x, pi/2)**2")(x);
    EXPECT_NEAR(s.re[1], -a * a, 1e-15);
    EXPECT_NEAR(velorim::expr::real_part(s)[0], a * a, 1e-15);
    // The constant harmonic is 0.5/sqrt(pi), about 0.282, so the root is taken of about -0.718. A
    // real root would be NaN; the complex one is about 0.847i.
    const Value r = parser.build_1d_function("sqrt(sph_harm(0, 0, x, 0) - 1)")(x);  // complex sqrt
    EXPECT_NEAR(r.re[0], 0.0, 1e-15);
    EXPECT_NEAR(r.im[0], std::sqrt(1 - 0.5 / std::sqrt(M_PI)), 1e-15);
}

TEST(Semantics, EvaluatorsAreReusableAndIndependent) {
    const ParserEngine parser;
    const auto params = parser.parse_parameters("k=2\nb=k*x");
    // b reaches x through the parameters, so the result is 2x + 2: samples 1 and 2 give 4 and 6.
    const auto f = parser.build_1d_function("b + k", params);
    const auto g = f;
    EXPECT_EQ(velorim::expr::real_part(f(Value::array({1, 2}))), (std::vector<double>{4, 6}));
    EXPECT_EQ(velorim::expr::real_part(g(Value::array({5}))), std::vector<double>{12});
    // f runs again after its copy g took an array of another length, so state left behind by a
    // call would show here.
    EXPECT_EQ(velorim::expr::real_part(f(Value::scalar(3))), std::vector<double>{8});
    EXPECT_EQ(f.expression(), "b + k");
}

TEST(Semantics, DirectCallsCarryNoPrefix) {
    const ParserEngine parser;
    try {
        parser.build_1d_function("z")(Value::scalar(1));
        FAIL();
    } catch (const velorim::Error& e) {
        EXPECT_EQ(std::string(e.what()), "nome não definido: z");
    }
    try {
        // The function is built as an argument, before the wrapper is entered, so for the wrapper
        // to add its prefix the unknown name must surface during evaluation.
        parser.safe_evaluate_2d(parser.build_2d_function("z"), Value::scalar(1), Value::scalar(1));
        FAIL();
    } catch (const velorim::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Erro no cálculo 2D: nome não definido: z");
    }
}

}  // namespace
