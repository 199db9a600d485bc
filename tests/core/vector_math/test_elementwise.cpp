// Every instruction-set path of the shared vector maths against libm, on ordinary and special
// arguments: NaN, infinities and signed zeros exactly as libm gives them, the rest within 4 ulp.
#include "core/vector_math/elementwise.h"

#include "base/cpu_features.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace vm = velorim::vector_math;
using vm::Function;
using vm::InstructionSet;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::int64_t ulp_distance(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
    if (a == b) return std::signbit(a) == std::signbit(b) || a != 0 ? 0 : INT64_MAX;
    if (!std::isfinite(a) || !std::isfinite(b)) return INT64_MAX;
    std::int64_t ia, ib;
    std::memcpy(&ia, &a, 8);
    std::memcpy(&ib, &b, 8);
    if ((ia < 0) != (ib < 0)) return INT64_MAX;
    return ia > ib ? ia - ib : ib - ia;
}

// The lanes glibc treats apart (exp's far tails, zero bases of pow) among ordinary ones, in a
// count that leaves a tail after the last whole vector.
std::vector<double> arguments() {
    std::vector<double> v = {0.0,   -0.0,  1.0,    -1.0,   0.5,   -0.5,  2.0,   1e-310, -1e-310, 1e-20, 0.999999, 1.000001,
                             30.0,  -30.0, 700.0,  709.7,  709.9, 710.0, -745.0, -745.1, -745.3, -750.0, -1e5, 1e5,
                             1e6,   1e22,  1e300,  -1e300, kInf,  -kInf, kNaN,  std::numeric_limits<double>::max(), 5e-324};
    for (int i = -400; i <= 400; ++i) v.push_back(i * 0.0625 + 0.01);
    v.push_back(3.0);
    return v;
}

double libm(Function f, double v) {
    switch (f) {
        case Function::sin: return std::sin(v);
        case Function::cos: return std::cos(v);
        case Function::tan: return std::tan(v);
        case Function::asin: return std::asin(v);
        case Function::acos: return std::acos(v);
        case Function::atan: return std::atan(v);
        case Function::sinh: return std::sinh(v);
        case Function::cosh: return std::cosh(v);
        case Function::tanh: return std::tanh(v);
        case Function::exp: return std::exp(v);
        case Function::log: return std::log(v);
        case Function::log10: return std::log10(v);
        case Function::erf: return std::erf(v);
        case Function::sqrt: return std::sqrt(v);
    }
    return kNaN;
}

struct PathCase {
    const char* name;
    InstructionSet set;
    bool (*available)();
};

bool always() { return true; }

const PathCase kPaths[] = {
    {"Avx512", InstructionSet::avx512, velorim::numerics::has_avx512f},
    {"Avx2", InstructionSet::avx2, velorim::numerics::has_avx2_fma},
    {"Scalar", InstructionSet::scalar, always},
};

class Elementwise : public testing::TestWithParam<PathCase> {};

TEST_P(Elementwise, FunctionsAgreeWithLibm) {
    if (!GetParam().available()) GTEST_SKIP() << "processador sem " << GetParam().name;
    const Function functions[] = {Function::sin,  Function::cos,  Function::tan, Function::asin,  Function::acos,
                                  Function::atan, Function::sinh, Function::cosh, Function::tanh, Function::exp,
                                  Function::log,  Function::log10, Function::erf};
    const std::vector<double> a = arguments();
    std::vector<double> out(a.size());
    for (const Function f : functions) {
        vm::detail::apply(GetParam().set, f, a.data(), out.data(), a.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            ASSERT_LE(ulp_distance(out[i], libm(f, a[i])), 4) << int(f) << " at " << a[i] << ": " << out[i];
        }
    }
    std::vector<double> in_place = a;  // the models call it with the output over the input
    vm::detail::apply(GetParam().set, Function::exp, in_place.data(), in_place.data(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_LE(ulp_distance(in_place[i], std::exp(a[i])), 4) << a[i];
}

// IEEE arithmetic rounds a square root correctly, so every path owes libm's exact bits, the NaN
// of a negative argument included.
TEST_P(Elementwise, SquareRootIsExact) {
    if (!GetParam().available()) GTEST_SKIP() << "processador sem " << GetParam().name;
    std::vector<double> a = arguments();
    a.insert(a.end(), {2.0, 1e-300, 4.0 * (1.0 + 1e-16), 0x1.fffffffffffffp-1, -4.0});
    std::vector<double> out(a.size());
    vm::detail::apply(GetParam().set, Function::sqrt, a.data(), out.data(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double expected = std::sqrt(a[i]);
        ASSERT_EQ(std::memcmp(&out[i], &expected, sizeof(double)), 0) << a[i] << ": " << out[i] << " " << expected;
    }
}

TEST_P(Elementwise, PowerKeepsTheSpecialValuesOfPow) {
    if (!GetParam().available()) GTEST_SKIP() << "processador sem " << GetParam().name;
    const std::vector<double> bases = arguments();
    const double exponents[] = {0.0, -0.0, 0.5, 1.0, 2.0, 3.0, -1.0, -3.0, 1.5, -2.5, -400.0, 40.0, 1e10, -1e10, kInf, -kInf, kNaN};
    std::vector<double> out(bases.size());
    for (const double p : exponents) {
        vm::detail::power(GetParam().set, bases.data(), 0.0, nullptr, p, out.data(), bases.size());
        for (std::size_t i = 0; i < bases.size(); ++i) {
            ASSERT_LE(ulp_distance(out[i], std::pow(bases[i], p)), 4) << bases[i] << " ** " << p << ": " << out[i];
        }
    }
    // A scalar base with an array of exponents, as in 2**x.
    vm::detail::power(GetParam().set, nullptr, 2.0, bases.data(), 0.0, out.data(), bases.size());
    for (std::size_t i = 0; i < bases.size(); ++i) ASSERT_LE(ulp_distance(out[i], std::pow(2.0, bases[i])), 4) << bases[i];
}

// The grid evaluator computes a value along an axis in other company than over the whole grid:
// each element must come out the same alone as among neighbours that glibc treats apart (zero
// bases of pow, exp's far tails).
TEST_P(Elementwise, AnElementDoesNotDependOnItsNeighbours) {
    if (!GetParam().available()) GTEST_SKIP() << "processador sem " << GetParam().name;
    std::vector<double> a = arguments();
    for (int i = 0; i < 800; ++i) a.push_back(i % 5 == 0 ? 0.0 : 0.1 + 0.37 * i);  // a zero in every vector
    std::vector<double> together(a.size());
    const auto alone = [&](auto compute) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            double one = 0.0;
            compute(&a[i], &one, std::size_t{1});
            ASSERT_EQ(std::memcmp(&one, &together[i], sizeof(double)), 0) << a[i] << ": " << one << " " << together[i];
        }
    };
    for (const double p : {1.5, -2.5, 3.0, 0.5, 0.3, 7.7}) {
        SCOPED_TRACE(p);
        const auto power = [&](const double* in, double* out, std::size_t n) {
            vm::detail::power(GetParam().set, in, 0.0, nullptr, p, out, n);
        };
        power(a.data(), together.data(), a.size());
        alone(power);
    }
    for (const Function f : {Function::exp, Function::sin, Function::log}) {
        SCOPED_TRACE(int(f));
        const auto apply = [&](const double* in, double* out, std::size_t n) { vm::detail::apply(GetParam().set, f, in, out, n); };
        apply(a.data(), together.data(), a.size());
        alone(apply);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, Elementwise, testing::ValuesIn(kPaths),
                         [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

}  // namespace
