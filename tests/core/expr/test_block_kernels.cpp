// The vector kernels against libm on ordinary and special arguments: same NaN, infinity and
// signed-zero handling, values within 4 ulp.
#include "core/expr/block_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using velorim::expr::Opcode;
namespace detail = velorim::expr::detail;

// Runs a table of vector kernel sets and the scalar kernels over one shared argument list and
// compares the two outputs element by element. Each table row carries function pointers, and the
// parameterised test runs once per row, skipping a set whose availability check says no. Distances
// are counted in ulp: unary operations and powers may differ by up to 4, while the four arithmetic
// operations must match exactly.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Subtracts the bit patterns read as integers, which for doubles of one sign count the
// representable steps between them, so 1.0 and the next double are 1 apart. Two NaNs count as
// equal whatever their payload. INT64_MAX marks a mismatch that no tolerance accepts.
std::int64_t ulp_distance(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
    // 0.0 == -0.0 holds, so equal zeros still need their signs compared; other equal values pass
    // at once.
    if (a == b) return std::signbit(a) == std::signbit(b) || a != 0 ? 0 : INT64_MAX;
    std::int64_t ia, ib;
    std::memcpy(&ia, &a, 8);
    std::memcpy(&ib, &b, 8);
    // Must precede the subtraction, since the difference of a positive and a negative pattern can
    // overflow int64.
    if ((ia < 0) != (ib < 0)) return INT64_MAX;
    return ia > ib ? ia - ib : ib - ia;
}

std::vector<double> arguments() {
    // Holds subnormals, both sides of 1 (the domain edge of arcsin) and the ends of the exp range:
    // 710 overflows and -750 underflows to zero.
    std::vector<double> v = {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.0, 1e-310, -1e-310, 1e-20, 0.999999, 1.000001,
                             30.0, -30.0, 700.0, 710.0, -745.0, -750.0, 1e6, 1e22, 1e300, -1e300, kInf, -kInf,
                             std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::max()};
    for (int i = -400; i <= 400; ++i) v.push_back(i * 0.0625 + 0.01);
    v.push_back(3.0);  // an odd count leaves a tail in the last block
    return v;
}

// In the binary kernels, a null array pointer means that the double right after it is the constant
// operand for the whole run.
struct KernelSet {
    const char* name;
    bool (*available)();
    void (*unary)(Opcode, const double*, double*, std::size_t);
    void (*binary)(Opcode, const double*, double, const double*, double, double*, std::size_t);
};

const KernelSet kVectorSets[] = {
    {"AVX2", detail::vector_kernels_available, detail::vector_unary, detail::vector_binary},
    {"AVX-512", detail::wide_vector_kernels_available, detail::wide_vector_unary, detail::wide_vector_binary},
};

class BlockKernels : public testing::TestWithParam<KernelSet> {};

TEST_P(BlockKernels, VectorAndScalarAgree) {
    const KernelSet& set = GetParam();
    if (!set.available()) GTEST_SKIP() << "sem " << set.name;
    const Opcode unary[] = {Opcode::Negate, Opcode::Square, Opcode::Cube,  Opcode::Reciprocal, Opcode::Abs,
                            Opcode::Sqrt,   Opcode::Sin,    Opcode::Cos,   Opcode::Tan,        Opcode::Arcsin,
                            Opcode::Arccos, Opcode::Arctan, Opcode::Sinh,  Opcode::Cosh,       Opcode::Tanh,
                            Opcode::Exp,    Opcode::Log,    Opcode::Log10};
    const std::vector<double> a = arguments();
    std::vector<double> vec(a.size()), ref(a.size());
    for (const Opcode op : unary) {
        set.unary(op, a.data(), vec.data(), a.size());
        detail::scalar_unary(op, a.data(), ref.data(), a.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_LE(ulp_distance(vec[i], ref[i]), 4) << "op " << int(op) << " at " << a[i] << ": " << vec[i] << " vs " << ref[i];
        }
    }
    const double exponents[] = {0.0, -0.0, 0.5, 2.0, -1.0, 3.0, 1.5, -2.5, 1e10, -1e10, kInf, -kInf, NAN};
    for (const double p : exponents) {
        set.binary(Opcode::Power, a.data(), 0.0, nullptr, p, vec.data(), a.size());
        detail::scalar_binary(Opcode::Power, a.data(), 0.0, nullptr, p, ref.data(), a.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_LE(ulp_distance(vec[i], ref[i]), 4) << a[i] << " ** " << p << ": " << vec[i] << " vs " << ref[i];
        }
    }
    // The constant stands on the left here, so swapped operands show up in 3 - a[i] and 3 / a[i].
    // IEEE arithmetic rounds these operations correctly, hence the zero tolerance.
    for (const Opcode op : {Opcode::Add, Opcode::Subtract, Opcode::Multiply, Opcode::Divide}) {
        set.binary(op, nullptr, 3.0, a.data(), 0.0, vec.data(), a.size());
        detail::scalar_binary(op, nullptr, 3.0, a.data(), 0.0, ref.data(), a.size());
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(ulp_distance(vec[i], ref[i]), 0) << int(op) << " " << a[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, BlockKernels, testing::ValuesIn(kVectorSets),
                         [](const testing::TestParamInfo<KernelSet>& info) {
                             // Test names may not contain '-', so the label is derived from the
                             // fourth character: '2' in "AVX2", '-' in "AVX-512". A further set
                             // needs its own branch, or its name would collide with one of these.
                             return std::string(info.param.name[3] == '2' ? "Avx2" : "Avx512");
                         });

}  // namespace
