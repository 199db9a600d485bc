/*
 * Evaluates one opcode over a whole block of real numbers. Elementary functions and powers go to
 * the vector_math library, while simple arithmetic is passed as a lambda to map_unary or
 * map_binary. Those choose at run time between an AVX2 build and a baseline build of the same
 * loop. An opcode that the called function does not handle returns without writing to the output.
 */
#include "core/expr/block_kernels.h"

#include "base/cpu_features.h"
#include "core/vector_math/elementwise.h"

#include <cmath>
#include <optional>

namespace velorim::expr {

namespace {

using vector_math::Function;

// An empty result means the opcode is not an elementary function, and block_unary goes on to its
// own arithmetic cases.
std::optional<Function> elementary(Opcode op) {
    switch (op) {
        case Opcode::Sin: return Function::sin;
        case Opcode::Cos: return Function::cos;
        case Opcode::Tan: return Function::tan;
        case Opcode::Arcsin: return Function::asin;
        case Opcode::Arccos: return Function::acos;
        case Opcode::Arctan: return Function::atan;
        case Opcode::Sinh: return Function::sinh;
        case Opcode::Cosh: return Function::cosh;
        case Opcode::Tanh: return Function::tanh;
        case Opcode::Exp: return Function::exp;
        case Opcode::Log: return Function::log;
        case Opcode::Log10: return Function::log10;
        case Opcode::Sqrt: return Function::sqrt;
        default: return std::nullopt;
    }
}

// The loops below are also built for AVX2, four lanes where baseline x86-64 has two: a block's
// arithmetic costs as much as its elementary functions otherwise. Arithmetic is exact at any
// width, and AVX2 without FMA cannot fuse a multiply into an add, so both builds give the same bits.
#if defined(__x86_64__)
#define VELORIM_WIDE_ARITHMETIC __attribute__((target("avx2")))
// This test asks for FMA too, although the wide loops are compiled for AVX2 alone, so a processor
// with AVX2 but no FMA takes the baseline loop.
bool wide_arithmetic() { return numerics::has_avx2_fma(); }
#else
#define VELORIM_WIDE_ARITHMETIC
bool wide_arithmetic() { return false; }
#endif

// Forced inlining makes the loop body part of its caller, so it is compiled with the caller's
// instruction set. As a separate function it would stay baseline code even when called from
// wide_unary. Element i is read before it is written, so out may be the same array as a.
template <class F>
[[gnu::always_inline]] inline void unary_loop(const double* a, double* out, std::size_t n, F f) {
    for (std::size_t i = 0; i < n; ++i) out[i] = f(a[i]);
}

// A null pointer marks an operand that is constant over the block, and its scalar is used instead.
// Choosing among the four cases outside the loops keeps that test out of every iteration.
template <class F>
[[gnu::always_inline]] inline void binary_loop(const double* a, double a_scalar, const double* b, double b_scalar,
                                               double* out, std::size_t n, F f) {
    if (a && b) {
        for (std::size_t i = 0; i < n; ++i) out[i] = f(a[i], b[i]);
    } else if (a) {
        for (std::size_t i = 0; i < n; ++i) out[i] = f(a[i], b_scalar);
    } else if (b) {
        for (std::size_t i = 0; i < n; ++i) out[i] = f(a_scalar, b[i]);
    } else {
        for (std::size_t i = 0; i < n; ++i) out[i] = f(a_scalar, b_scalar);
    }
}

// Kept apart from map_unary because the AVX2 code may run only after the processor check.
template <class F>
VELORIM_WIDE_ARITHMETIC void wide_unary(const double* a, double* out, std::size_t n, F f) {
    unary_loop(a, out, n, f);
}

template <class F>
VELORIM_WIDE_ARITHMETIC void wide_binary(const double* a, double a_scalar, const double* b, double b_scalar, double* out,
                                         std::size_t n, F f) {
    binary_loop(a, a_scalar, b, b_scalar, out, n, f);
}

template <class F>
void map_unary(const double* a, double* out, std::size_t n, F f) {
    if (wide_arithmetic()) return wide_unary(a, out, n, f);
    unary_loop(a, out, n, f);
}

// Both paths receive the same lambda, so an operation is written once for the two builds.
template <class F>
void map_binary(const double* a, double a_scalar, const double* b, double b_scalar, double* out, std::size_t n, F f) {
    if (wide_arithmetic()) return wide_binary(a, a_scalar, b, b_scalar, out, n, f);
    binary_loop(a, a_scalar, b, b_scalar, out, n, f);
}

}  // namespace

// These three have no case in block_unary or block_binary, which would leave the output as it was,
// so callers must evaluate them another way.
bool has_block_kernel(Opcode op) {
    return op != Opcode::Legendre && op != Opcode::Bessel && op != Opcode::SphHarm;
}

void block_unary(Opcode op, const double* a, double* out, std::size_t n) {
    // Elementary functions are tried first; only opcodes outside that table reach the switch.
    if (const auto f = elementary(op)) return vector_math::apply(*f, a, out, n);
    switch (op) {
        case Opcode::Negate: return map_unary(a, out, n, [](double v) { return -v; });
        case Opcode::Square: return map_unary(a, out, n, [](double v) { return v * v; });
        // Evaluated as (v · v) · v with two roundings, so it can differ in the last bit from a
        // correctly rounded cube.
        case Opcode::Cube: return map_unary(a, out, n, [](double v) { return v * v * v; });
        case Opcode::Reciprocal: return map_unary(a, out, n, [](double v) { return 1.0 / v; });
        case Opcode::Abs: return map_unary(a, out, n, [](double v) { return std::fabs(v); });
        default: return;
    }
}

// Order matters for Subtract, Divide and Power: a null with a_scalar 1 and b holding 3, 5 gives
// -2, -4 for Subtract. When both pointers are null, the arithmetic cases fill the block with one
// value.
void block_binary(Opcode op, const double* a, double a_scalar, const double* b, double b_scalar, double* out,
                  std::size_t n) {
    switch (op) {
        case Opcode::Add: return map_binary(a, a_scalar, b, b_scalar, out, n, [](double x, double y) { return x + y; });
        case Opcode::Subtract: return map_binary(a, a_scalar, b, b_scalar, out, n, [](double x, double y) { return x - y; });
        case Opcode::Multiply: return map_binary(a, a_scalar, b, b_scalar, out, n, [](double x, double y) { return x * y; });
        case Opcode::Divide: return map_binary(a, a_scalar, b, b_scalar, out, n, [](double x, double y) { return x / y; });
        // Power skips the map_binary loops and hands the same pointer and scalar pairs to
        // vector_math.
        case Opcode::Power: return vector_math::power(a, a_scalar, b, b_scalar, out, n);
        default: return;
    }
}

}  // namespace velorim::expr
