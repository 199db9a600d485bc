/*
 * Checks the in-place array versions of exp, log, sin, cos, tanh, erf, atan and pow against the
 * standard library's scalar functions. Each test copies its inputs, lets the routine overwrite the
 * copy, then hands each result, with the scalar value for the untouched argument, to one shared
 * comparison. That comparison demands exact agreement for special values and allows a few ulp
 * elsewhere: 4 for the elementary functions, 2 for powers.
 */
#include "core/experimental/fitting/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ve = velorim::experimental;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Values that are not finite, and zeros, must come out exactly as the scalar function gives them;
// the others within a few ulp.
void expect_like_scalar(double got, double want, double ulps, double arg) {
    // NaN has to be handled first: it is also "not finite", and an equality check on it would fail
    // even when both sides are NaN.
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << "at " << arg;
    } else if (!std::isfinite(want) || want == 0.0) {
        EXPECT_EQ(got, want) << "at " << arg;
        // 0.0 == -0.0 holds, so the equality check alone would accept a lost sign, for example
        // sin(-0.0) giving +0.0.
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << "at " << arg;
    } else {
        // The gap to the next larger double: about 2.2e-16 for want = 1, so 4 ulp allow about
        // 8.9e-16.
        const double ulp = std::nextafter(std::abs(want), kInf) - std::abs(want);
        EXPECT_LE(std::abs(got - want), ulps * ulp) << "at " << arg;
    }
}

}  // namespace

// Eleven values: two full blocks of four and a scalar tail, with the lanes glibc treats apart.
TEST(VectorMath, ElementaryFunctionsMatchTheScalarOnes) {
    struct Case {
        void (*vector)(double*, std::size_t);
        double (*scalar)(double);
        std::vector<double> args;
    };
    // The exp arguments straddle its limits: 709.7 stays finite and 709.9 overflows; -745.1 gives
    // the smallest subnormal and -745.2 rounds to zero.
    const Case cases[] = {
        {ve::exp_in_place, [](double v) { return std::exp(v); },
         {-1e5, -746.0, -745.1, -720.0, 0.0, 1.5, 709.7, 709.9, kInf, -kInf, kNaN}},
        {ve::exp_in_place, [](double v) { return std::exp(v); },
         {-3.0, -800.0, 2.0, 1e5, -0.5, 0.25, -kInf, 700.0, 12.0, -708.5, -745.2}},
        {ve::log_in_place, [](double v) { return std::log(v); },
         {0.0, -0.0, -1.0, 1e-300, 0.5, 1.0, 2.0, 1e300, kInf, kNaN, 5e-324}},
        {ve::sin_in_place, [](double v) { return std::sin(v); },
         {0.0, -0.0, 1.0, -2.0, 3.14, 1e6, 1e10, kInf, kNaN, 0.3, 7.0}},
        {ve::cos_in_place, [](double v) { return std::cos(v); },
         {0.0, -0.0, 1.0, -2.0, 3.14, 1e6, 1e10, kInf, kNaN, 0.3, 7.0}},
        {ve::tanh_in_place, [](double v) { return std::tanh(v); },
         {0.0, -0.0, 0.1, -1.0, 5.0, 30.0, -1e5, kInf, kNaN, 0.7, -20.0}},
        {ve::erf_in_place, [](double v) { return std::erf(v); },
         {0.0, -0.0, 0.1, -1.0, 3.0, 7.0, -1e5, kInf, kNaN, 0.7, -2.0}},
        {ve::atan_in_place, [](double v) { return std::atan(v); },
         {0.0, -0.0, 0.1, -1.0, 3.0, 1e20, -1e5, kInf, kNaN, 0.7, -kInf}},
    };
    for (const auto& c : cases) {
        auto values = c.args;
        c.vector(values.data(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) expect_like_scalar(values[i], c.scalar(c.args[i]), 4, c.args[i]);
    }
}

TEST(VectorMath, PowerKeepsTheSpecialValuesOfPow) {
    const std::vector<double> bases = {0.0, -0.0, 1e-15, 0.5, 1.0, 2.0, 10.0, 1e300, kInf, kNaN, -2.0, -0.5, 3.7};
    const double exponents[] = {0.0, 1.0, 2.0, 3.0, -1.0, -3.0, 1.5, 0.5, -400.0, 40.0, kNaN, kInf, -kInf};
    for (const double exponent : exponents) {
        SCOPED_TRACE(exponent);
        auto values = bases;
        ve::pow_in_place(values.data(), exponent, values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            expect_like_scalar(values[i], std::pow(bases[i], exponent), 2, bases[i]);
        }
    }
}
