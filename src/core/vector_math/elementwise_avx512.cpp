// The 8-lane AVX-512 paths. Only functions marked VELORIM_AVX512 use these instructions; the
// dispatcher checks the processor before calling them.
#include "core/vector_math/elementwise_paths.h"
#include "core/vector_math/libmvec.h"

#include <cmath>
#include <cstring>

namespace velorim::vector_math::detail {

namespace {

using Vector = __m512d;
using Unary = Vector (*)(Vector);
constexpr std::size_t kLanes = 8;

// Beyond these exp rounds to 0 or overflows to +inf. glibc's vector exp sends such lanes one by
// one through the scalar function and its error reporting, twenty times slower: far tails of
// peaks and steep steps would spend most of a fit there.
constexpr double kExpToZero = -745.2;
constexpr double kExpToInfinity = 709.8;

// A vector with a lane beyond the limits: those lanes take their limit, the others the vector exp.
VELORIM_AVX512 __attribute__((noinline)) Vector exp_saturated(Vector v) {
    const __mmask8 to_infinity = _mm512_cmp_pd_mask(v, _mm512_set1_pd(kExpToInfinity), _CMP_GT_OQ);
    const __mmask8 outside = _mm512_cmp_pd_mask(v, _mm512_set1_pd(kExpToZero), _CMP_LT_OQ) | to_infinity;
    const Vector inside = _ZGVeN8v_exp(_mm512_mask_blend_pd(outside, v, _mm512_setzero_pd()));
    const Vector limits = _mm512_mask_blend_pd(to_infinity, _mm512_setzero_pd(), _mm512_set1_pd(HUGE_VAL));
    return _mm512_mask_blend_pd(outside, inside, limits);
}

// Only the vector lives across the call in the common case: no register is spilled around it.
VELORIM_AVX512 inline Vector exp_vector(Vector v) {
    const __mmask8 outside = _mm512_cmp_pd_mask(v, _mm512_set1_pd(kExpToZero), _CMP_LT_OQ) |
                             _mm512_cmp_pd_mask(v, _mm512_set1_pd(kExpToInfinity), _CMP_GT_OQ);
    if (outside == 0) return _ZGVeN8v_exp(v);
    return exp_saturated(v);
}

// The tail of an array goes through the same vector function on a padded copy, so every element
// is computed the same way wherever it sits.
template <Unary F>
VELORIM_AVX512 void map(const double* in, double* out, std::size_t n) {
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) _mm512_storeu_pd(out + i, F(_mm512_loadu_pd(in + i)));
    if (i < n) {
        double tail[kLanes] = {};
        std::memcpy(tail, in + i, (n - i) * sizeof(double));
        _mm512_storeu_pd(tail, F(_mm512_loadu_pd(tail)));
        std::memcpy(out + i, tail, (n - i) * sizeof(double));
    }
}

// Every lane under an all-ones mask: GCC 12's _mm512_sqrt_pd warns of its own undefined operand.
VELORIM_AVX512 inline Vector sqrt_vector(Vector v) { return _mm512_mask_sqrt_pd(v, 0xFF, v); }

// A zero base sends the vector pow down its scalar path: such lanes go through libm, the others
// (given a base of 1 in the zeros' place) through the vector pow, so that a lane's value never
// depends on its neighbours.
VELORIM_AVX512 inline Vector pow_vector(Vector base, Vector exponent) {
    const __mmask8 zero = _mm512_cmp_pd_mask(base, _mm512_setzero_pd(), _CMP_EQ_OQ);
    if (zero == 0) return _ZGVeN8vv_pow(base, exponent);
    double r[kLanes], b[kLanes], e[kLanes];
    _mm512_storeu_pd(r, _ZGVeN8vv_pow(_mm512_mask_blend_pd(zero, base, _mm512_set1_pd(1.0)), exponent));
    _mm512_storeu_pd(b, base);
    _mm512_storeu_pd(e, exponent);
    for (std::size_t k = 0; k < kLanes; ++k) {
        if ((zero >> k) & 1) r[k] = std::pow(b[k], e[k]);
    }
    return _mm512_loadu_pd(r);
}

}  // namespace

VELORIM_AVX512 void apply_avx512(Function f, const double* in, double* out, std::size_t n) {
    switch (f) {
        case Function::sin: return map<_ZGVeN8v_sin>(in, out, n);
        case Function::cos: return map<_ZGVeN8v_cos>(in, out, n);
        case Function::tan: return map<_ZGVeN8v_tan>(in, out, n);
        case Function::asin: return map<_ZGVeN8v_asin>(in, out, n);
        case Function::acos: return map<_ZGVeN8v_acos>(in, out, n);
        case Function::atan: return map<_ZGVeN8v_atan>(in, out, n);
        case Function::sinh: return map<_ZGVeN8v_sinh>(in, out, n);
        case Function::cosh: return map<_ZGVeN8v_cosh>(in, out, n);
        case Function::tanh: return map<_ZGVeN8v_tanh>(in, out, n);
        case Function::exp: return map<exp_vector>(in, out, n);
        case Function::log: return map<_ZGVeN8v_log>(in, out, n);
        case Function::log10: return map<_ZGVeN8v_log10>(in, out, n);
        case Function::erf: return map<_ZGVeN8v_erf>(in, out, n);
        case Function::sqrt: return map<sqrt_vector>(in, out, n);
    }
}

VELORIM_AVX512 void power_avx512(const double* base, double base_scalar, const double* exponent, double exponent_scalar,
                             double* out, std::size_t n) {
    const Vector sb = _mm512_set1_pd(base_scalar);
    const Vector se = _mm512_set1_pd(exponent_scalar);
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        const Vector b = base ? _mm512_loadu_pd(base + i) : sb;
        const Vector e = exponent ? _mm512_loadu_pd(exponent + i) : se;
        _mm512_storeu_pd(out + i, pow_vector(b, e));
    }
    if (i < n) {
        double tb[kLanes], te[kLanes];
        for (std::size_t k = 0; k < kLanes; ++k) {
            tb[k] = base ? (i + k < n ? base[i + k] : 1.0) : base_scalar;
            te[k] = exponent ? (i + k < n ? exponent[i + k] : 1.0) : exponent_scalar;
        }
        _mm512_storeu_pd(tb, pow_vector(_mm512_loadu_pd(tb), _mm512_loadu_pd(te)));
        std::memcpy(out + i, tb, (n - i) * sizeof(double));
    }
}

}  // namespace velorim::vector_math::detail
