/*
 * Replaces each element of an array by its exp, log, sin, cos, tanh, erf, atan or a fixed power,
 * four doubles at a time where the processor has AVX2 and FMA, otherwise one at a time. Each
 * public function settles that at run time through has_avx2_fma(), because the vector code is
 * compiled by target attribute and would be an illegal instruction on an older x86-64. exp and pow
 * have loops of their own, which keep certain lanes away from the vector function; the other six
 * share one loop. The elements left after the last full block take the scalar function, so their
 * last bits may differ.
 */
#include "core/experimental/fitting/vector_math.h"

#include "base/cpu_features.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>

extern "C" {
// Names of the x86-64 vector function ABI: d for AVX2, N4 for four unmasked lanes, one v per
// vector argument. The target attribute is needed here too, so that __m256d is passed in a vector
// register.
__attribute__((target("avx2,fma"))) __m256d _ZGVdN4v_exp(__m256d);
__attribute__((target("avx2,fma"))) __m256d _ZGVdN4v_log(__m256d);
__attribute__((target("avx2,fma"))) __m256d _ZGVdN4v_sin(__m256d);
__attribute__((target("avx2,fma"))) __m256d _ZGVdN4v_cos(__m256d);
__attribute__((target("avx2,fma"))) __m256d _ZGVdN4v_tanh(__m256d);
__attribute__((target("avx2,fma"))) __m256d _ZGVdN4v_erf(__m256d);
__attribute__((target("avx2,fma"))) __m256d _ZGVdN4v_atan(__m256d);
__attribute__((target("avx2,fma"))) __m256d _ZGVdN4vv_pow(__m256d, __m256d);
}
#endif

namespace velorim::experimental {

namespace {

// Beyond these exp rounds to 0 or overflows to +inf. glibc's vector exp sends such lanes one by
// one through the scalar function and its error reporting, twenty times slower: far tails of
// peaks and steep steps would spend most of a fit there.
constexpr double kExpToZero = -745.2;
// Both limits lie just past the true thresholds, about -745.13 and 709.78, so no lane with a
// finite non-zero result is replaced.
constexpr double kExpToInfinity = 709.8;

using ScalarFn = double (*)(double);

#if defined(__x86_64__)
using VectorFn = __m256d (*)(__m256d);

__attribute__((target("avx2,fma"))) void apply_avx2(VectorFn vector, ScalarFn scalar, double* values,
                                                     std::size_t count) {
    std::size_t i = 0;
    // Written i + 4 <= count because count - 4 would wrap for short arrays. With count 10, blocks
    // start at 0 and 4, and elements 8 and 9 go to the scalar loop. Unaligned loads accept any
    // double array.
    for (; i + 4 <= count; i += 4) _mm256_storeu_pd(values + i, vector(_mm256_loadu_pd(values + i)));
    for (; i < count; ++i) values[i] = scalar(values[i]);
}

// A block with a lane beyond the limits: those lanes take their limit, the others the vector exp.
__attribute__((target("avx2,fma"), noinline)) void exp_saturated_block(double* block) {
    const __m256d v = _mm256_loadu_pd(block);
    // Ordered comparisons are false for NaN, so a NaN lane counts as inside and passes through the
    // vector exp.
    const __m256d to_infinity = _mm256_cmp_pd(v, _mm256_set1_pd(kExpToInfinity), _CMP_GT_OQ);
    const __m256d outside = _mm256_or_pd(_mm256_cmp_pd(v, _mm256_set1_pd(kExpToZero), _CMP_LT_OQ), to_infinity);
    // Lanes outside become 0.0, which keeps the vector call on its fast path; their exp(0) = 1 is
    // masked off below.
    const __m256d inside = _ZGVdN4v_exp(_mm256_andnot_pd(outside, v));
    // +inf in the overflowing lanes and zero bits elsewhere, so an underflowing lane ends as 0:
    // {1000, -1000, 0, 1} gives {inf, 0, 1, e}.
    const __m256d limit = _mm256_and_pd(to_infinity, _mm256_set1_pd(HUGE_VAL));
    _mm256_storeu_pd(block, _mm256_or_pd(_mm256_andnot_pd(outside, inside), limit));
}

// Only pointers live across the vector call in the common block: no register is spilled around it.
__attribute__((target("avx2,fma"))) void exp_avx2(double* values, std::size_t count) {
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d v = _mm256_loadu_pd(values + i);
        const __m256d outside = _mm256_or_pd(_mm256_cmp_pd(v, _mm256_set1_pd(kExpToZero), _CMP_LT_OQ),
                                             _mm256_cmp_pd(v, _mm256_set1_pd(kExpToInfinity), _CMP_GT_OQ));
        if (_mm256_movemask_pd(outside) == 0) {
            _mm256_storeu_pd(values + i, _ZGVdN4v_exp(v));
        } else {
            exp_saturated_block(values + i);
        }
    }
    for (; i < count; ++i) values[i] = std::exp(values[i]);
}

// A block with a zero base: pow(±0, exponent) by the sign of the zero, which the vector function
// would send to the scalar one.
__attribute__((target("avx2,fma"), noinline)) void pow_zero_block(double* block, double exponent) {
    const __m256d base = _mm256_loadu_pd(block);
    const __m256d is_zero = _mm256_cmp_pd(base, _mm256_setzero_pd(), _CMP_EQ_OQ);
    // Zero bases are swapped for 1.0, whose power is harmless, and their lanes are overwritten at
    // the end.
    const __m256d result = _ZGVdN4vv_pow(_mm256_blendv_pd(base, _mm256_set1_pd(1.0), is_zero), _mm256_set1_pd(exponent));
    // Keeps only the sign bit, and only in lanes holding -0.0. That is enough as a mask, since
    // blendv looks at nothing but the sign bit.
    const __m256d negative_zero = _mm256_and_pd(is_zero, _mm256_and_pd(base, _mm256_set1_pd(-0.0)));
    // The sign matters for odd integer exponents: with -1, +0 gives +inf and -0 gives -inf, while
    // with 2 both give +0.
    const __m256d of_zero =
        _mm256_blendv_pd(_mm256_set1_pd(std::pow(0.0, exponent)), _mm256_set1_pd(std::pow(-0.0, exponent)), negative_zero);
    _mm256_storeu_pd(block, _mm256_blendv_pd(result, of_zero, is_zero));
}

__attribute__((target("avx2,fma"))) void pow_avx2(double* values, double exponent, std::size_t count) {
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d base = _mm256_loadu_pd(values + i);
        if (_mm256_movemask_pd(_mm256_cmp_pd(base, _mm256_setzero_pd(), _CMP_EQ_OQ)) == 0) {
            _mm256_storeu_pd(values + i, _ZGVdN4vv_pow(base, _mm256_set1_pd(exponent)));
        } else {
            pow_zero_block(values + i, exponent);
        }
    }
    for (; i < count; ++i) values[i] = std::pow(values[i], exponent);
}

#endif

// The std functions are overloaded; these wrappers give each one a single address that fits
// ScalarFn and a name the macro below can paste.
double scalar_log(double v) { return std::log(v); }
double scalar_sin(double v) { return std::sin(v); }
double scalar_cos(double v) { return std::cos(v); }
double scalar_tanh(double v) { return std::tanh(v); }
double scalar_erf(double v) { return std::erf(v); }
double scalar_atan(double v) { return std::atan(v); }

#if defined(__x86_64__)
void apply(VectorFn vector, ScalarFn scalar, double* values, std::size_t count) {
    if (numerics::has_avx2_fma()) {
        apply_avx2(vector, scalar, values, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) values[i] = scalar(values[i]);
}
// Expands to two arguments here and to one in the scalar build, matching each build's apply(), so
// the calls below read the same in both.
#define VELORIM_VECTOR(name) &_ZGVdN4v_##name, &scalar_##name
#else
void apply(ScalarFn scalar, double* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) values[i] = scalar(values[i]);
}
#define VELORIM_VECTOR(name) &scalar_##name
#endif

}  // namespace

void exp_in_place(double* values, std::size_t count) {
#if defined(__x86_64__)
    if (numerics::has_avx2_fma()) {
        exp_avx2(values, count);
        return;
    }
#endif
    for (std::size_t i = 0; i < count; ++i) values[i] = std::exp(values[i]);
}
void log_in_place(double* values, std::size_t count) { apply(VELORIM_VECTOR(log), values, count); }
void sin_in_place(double* values, std::size_t count) { apply(VELORIM_VECTOR(sin), values, count); }
void cos_in_place(double* values, std::size_t count) { apply(VELORIM_VECTOR(cos), values, count); }
void tanh_in_place(double* values, std::size_t count) { apply(VELORIM_VECTOR(tanh), values, count); }
void erf_in_place(double* values, std::size_t count) { apply(VELORIM_VECTOR(erf), values, count); }
void atan_in_place(double* values, std::size_t count) { apply(VELORIM_VECTOR(atan), values, count); }

void pow_in_place(double* values, double exponent, std::size_t count) {
#if defined(__x86_64__)
    if (numerics::has_avx2_fma()) {
        pow_avx2(values, exponent, count);
        return;
    }
#endif
    for (std::size_t i = 0; i < count; ++i) values[i] = std::pow(values[i], exponent);
}

}  // namespace velorim::experimental
