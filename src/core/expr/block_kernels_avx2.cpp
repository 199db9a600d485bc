// AVX2 + FMA block kernels. Only the functions marked VELORIM_VECTOR_TARGET use these instructions, so
// the file builds with the project's ordinary flags and runs anywhere; the caller checks the CPU.
#include "core/expr/block_kernels.h"
#include "base/cpu_features.h"

#include <cstring>
#include <immintrin.h>

// GCC and Clang reject an AVX intrinsic inlined into a function built without the matching target,
// so each function here that touches a vector carries this mark, declarations of the library
// routines included.
#define VELORIM_VECTOR_TARGET __attribute__((target("avx2,fma")))

extern "C" {
// The names follow the x86 vector function ABI: d selects AVX2, N means no mask argument, 4 is the
// lane count and each v stands for one vector argument, so pow has two. C linkage keeps the names
// exactly as the library exports them.
VELORIM_VECTOR_TARGET __m256d _ZGVdN4v_sin(__m256d);
VELORIM_VECTOR_TARGET __m256d _ZGVdN4v_cos(__m256d);
VELORIM_VECTOR_TARGET __m256d _ZGVdN4v_tan(__m256d);
VELORIM_VECTOR_TARGET __m256d _ZGVdN4v_asin(__m256d);
VELORIM_VECTOR_TARGET __m256d _ZGVdN4v_acos(__m256d);
VELORIM_VECTOR_TARGET __m256d _ZGVdN4v_atan(__m256d);
VELORIM_VECTOR_TARGET __m256d _ZGVdN4v_sinh(__m256d);
VELORIM_VECTOR_TARGET __m256d _ZGVdN4v_cosh(__m256d);
VELORIM_VECTOR_TARGET __m256d _ZGVdN4v_tanh(__m256d);
VELORIM_VECTOR_TARGET __m256d _ZGVdN4v_exp(__m256d);
VELORIM_VECTOR_TARGET __m256d _ZGVdN4v_log(__m256d);
VELORIM_VECTOR_TARGET __m256d _ZGVdN4v_log10(__m256d);
VELORIM_VECTOR_TARGET __m256d _ZGVdN4vv_pow(__m256d, __m256d);
}

namespace velorim::expr::detail {

namespace {

using Unary = __m256d (*)(__m256d);
using Binary = __m256d (*)(__m256d, __m256d);

// Flipping the sign bit turns 0.0 into -0.0 and keeps a NaN a NaN; computing 0.0 - a would give
// +0.0 for a zero input.
VELORIM_VECTOR_TARGET inline __m256d v_negate(__m256d a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }
VELORIM_VECTOR_TARGET inline __m256d v_abs(__m256d a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
VELORIM_VECTOR_TARGET inline __m256d v_square(__m256d a) { return _mm256_mul_pd(a, a); }
VELORIM_VECTOR_TARGET inline __m256d v_cube(__m256d a) { return _mm256_mul_pd(_mm256_mul_pd(a, a), a); }
// A full division, not the approximate reciprocal instruction, so the result is correctly rounded
// and 1/0.0 and 1/-0.0 give infinities of matching sign.
VELORIM_VECTOR_TARGET inline __m256d v_reciprocal(__m256d a) { return _mm256_div_pd(_mm256_set1_pd(1.0), a); }
VELORIM_VECTOR_TARGET inline __m256d v_sqrt(__m256d a) { return _mm256_sqrt_pd(a); }
VELORIM_VECTOR_TARGET inline __m256d v_add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
VELORIM_VECTOR_TARGET inline __m256d v_sub(__m256d a, __m256d b) { return _mm256_sub_pd(a, b); }
VELORIM_VECTOR_TARGET inline __m256d v_mul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
VELORIM_VECTOR_TARGET inline __m256d v_div(__m256d a, __m256d b) { return _mm256_div_pd(a, b); }
VELORIM_VECTOR_TARGET inline __m256d v_pow(__m256d a, __m256d b) { return _ZGVdN4vv_pow(a, b); }

// The tail of a block goes through the same vector function on a zero-padded copy, so every
// element of an array is computed the same way.
template <Unary F>
VELORIM_VECTOR_TARGET void map_unary(const double* a, double* out, std::size_t n) {
    // With n = 10 the loop handles elements 0-3 and 4-7 and leaves i = 8, so two elements go to
    // the tail. The unaligned loads and stores put no alignment demand on a or out, and out may be
    // the same array as a because each group is read before it is written.
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) _mm256_storeu_pd(out + i, F(_mm256_loadu_pd(a + i)));
    if (i < n) {
        // The copy keeps reads and writes inside the n elements. Padding lanes also pass through
        // F, and whatever they yield, such as infinity for 1/0, is dropped because the copy back
        // takes n - i values.
        double tail[4] = {0.0, 0.0, 0.0, 0.0};
        std::memcpy(tail, a + i, (n - i) * sizeof(double));
        _mm256_storeu_pd(tail, F(_mm256_loadu_pd(tail)));
        std::memcpy(out + i, tail, (n - i) * sizeof(double));
    }
}

// At least one of a and b has to be an array: the last branch loads from b without testing it.
template <Binary F>
VELORIM_VECTOR_TARGET void map_binary(const double* a, double a_scalar, const double* b, double b_scalar, double* out,
                                      std::size_t n) {
    const __m256d sa = _mm256_set1_pd(a_scalar);
    const __m256d sb = _mm256_set1_pd(b_scalar);
    std::size_t i = 0;
    // The choice between array and scalar operands is made once, outside the loops, so no step has
    // to branch on it.
    if (a && b) {
        for (; i + 4 <= n; i += 4) _mm256_storeu_pd(out + i, F(_mm256_loadu_pd(a + i), _mm256_loadu_pd(b + i)));
    } else if (a) {
        for (; i + 4 <= n; i += 4) _mm256_storeu_pd(out + i, F(_mm256_loadu_pd(a + i), sb));
    } else {
        for (; i + 4 <= n; i += 4) _mm256_storeu_pd(out + i, F(sa, _mm256_loadu_pd(b + i)));
    }
    // One tail serves the three operand forms: both buffers start filled with their scalar, then a
    // non-null array overwrites the leading lanes. With n = 5, b null and b_scalar = 2, ta begins
    // with a[4] and tb is 2 in each lane; one result is copied out.
    if (i < n) {
        double ta[4] = {a_scalar, a_scalar, a_scalar, a_scalar};
        double tb[4] = {b_scalar, b_scalar, b_scalar, b_scalar};
        if (a) std::memcpy(ta, a + i, (n - i) * sizeof(double));
        if (b) std::memcpy(tb, b + i, (n - i) * sizeof(double));
        // Both operands are loaded before ta is overwritten, so it can double as the result
        // buffer.
        _mm256_storeu_pd(ta, F(_mm256_loadu_pd(ta), _mm256_loadu_pd(tb)));
        std::memcpy(out + i, ta, (n - i) * sizeof(double));
    }
}

}  // namespace

// Must be true before the two functions below are called; on a CPU without these instructions they
// would stop with an illegal-instruction fault.
bool vector_kernels_available() { return numerics::has_avx2_fma(); }

// The opcode is decoded once per block; each case names an instantiation with its function fixed
// at compile time, so the small helpers can be inlined into the loop.
void vector_unary(Opcode op, const double* a, double* out, std::size_t n) {
    switch (op) {
        case Opcode::Negate: return map_unary<v_negate>(a, out, n);
        case Opcode::Square: return map_unary<v_square>(a, out, n);
        case Opcode::Cube: return map_unary<v_cube>(a, out, n);
        case Opcode::Reciprocal: return map_unary<v_reciprocal>(a, out, n);
        case Opcode::Abs: return map_unary<v_abs>(a, out, n);
        case Opcode::Sqrt: return map_unary<v_sqrt>(a, out, n);
        case Opcode::Sin: return map_unary<_ZGVdN4v_sin>(a, out, n);
        case Opcode::Cos: return map_unary<_ZGVdN4v_cos>(a, out, n);
        case Opcode::Tan: return map_unary<_ZGVdN4v_tan>(a, out, n);
        case Opcode::Arcsin: return map_unary<_ZGVdN4v_asin>(a, out, n);
        case Opcode::Arccos: return map_unary<_ZGVdN4v_acos>(a, out, n);
        case Opcode::Arctan: return map_unary<_ZGVdN4v_atan>(a, out, n);
        case Opcode::Sinh: return map_unary<_ZGVdN4v_sinh>(a, out, n);
        case Opcode::Cosh: return map_unary<_ZGVdN4v_cosh>(a, out, n);
        case Opcode::Tanh: return map_unary<_ZGVdN4v_tanh>(a, out, n);
        case Opcode::Exp: return map_unary<_ZGVdN4v_exp>(a, out, n);
        case Opcode::Log: return map_unary<_ZGVdN4v_log>(a, out, n);
        case Opcode::Log10: return map_unary<_ZGVdN4v_log10>(a, out, n);
        // An opcode with no vector form still gets evaluated, through the scalar routine with the
        // same arguments.
        default: return scalar_unary(op, a, out, n);
    }
}

// Operand order matters for Subtract, Divide and Power, so a stays on the left even when it is the
// scalar one.
void vector_binary(Opcode op, const double* a, double a_scalar, const double* b, double b_scalar, double* out,
                   std::size_t n) {
    switch (op) {
        case Opcode::Add: return map_binary<v_add>(a, a_scalar, b, b_scalar, out, n);
        case Opcode::Subtract: return map_binary<v_sub>(a, a_scalar, b, b_scalar, out, n);
        case Opcode::Multiply: return map_binary<v_mul>(a, a_scalar, b, b_scalar, out, n);
        case Opcode::Divide: return map_binary<v_div>(a, a_scalar, b, b_scalar, out, n);
        case Opcode::Power: return map_binary<v_pow>(a, a_scalar, b, b_scalar, out, n);
        default: return scalar_binary(op, a, a_scalar, b, b_scalar, out, n);
    }
}

}  // namespace velorim::expr::detail
