/*
 * Replaces each element of an array by an elementary function of it, four at a time where the
 * processor allows. Each public function passes its vector and scalar versions to apply through a
 * macro, and apply chooses between them at run time. Off x86-64 only the scalar loop is built.
 */
#include "core/experimental/vector_math.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>

extern "C" {
// Entry points of glibc's vector maths library, each mapping four doubles to four. C linkage keeps
// the names exactly as the library exports them.
__m256d _ZGVdN4v_exp(__m256d);
__m256d _ZGVdN4v_log(__m256d);
__m256d _ZGVdN4v_sin(__m256d);
__m256d _ZGVdN4v_cos(__m256d);
__m256d _ZGVdN4v_tanh(__m256d);
__m256d _ZGVdN4v_erf(__m256d);
__m256d _ZGVdN4v_atan(__m256d);
}
#endif

namespace velorim::experimental {

namespace {

using ScalarFn = double (*)(double);

#if defined(__x86_64__)
using VectorFn = __m256d (*)(__m256d);

// The target attribute allows AVX2 and FMA instructions in this function alone, so it may be
// called only after has_avx2 returned true. Unaligned loads and stores accept any array address.
__attribute__((target("avx2,fma"))) void apply_avx2(VectorFn vector, ScalarFn scalar, double* values,
                                                     std::size_t count) {
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) _mm256_storeu_pd(values + i, vector(_mm256_loadu_pd(values + i)));
    // The remainder goes through the scalar function: of 10 values, 0 to 7 take two vector steps
    // and 8 and 9 come here. Equal inputs may therefore differ in their last bits depending on
    // position.
    for (; i < count; ++i) values[i] = scalar(values[i]);
}

bool has_avx2() {
    // The processor is queried once, on the first call, and the answer is kept.
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return supported;
}
#endif

// These wrappers give every function a scalar_ name that the macro can build by pasting tokens.
double scalar_exp(double v) { return std::exp(v); }
double scalar_log(double v) { return std::log(v); }
double scalar_sin(double v) { return std::sin(v); }
double scalar_cos(double v) { return std::cos(v); }
double scalar_tanh(double v) { return std::tanh(v); }
double scalar_erf(double v) { return std::erf(v); }
double scalar_atan(double v) { return std::atan(v); }

#if defined(__x86_64__)
void apply(VectorFn vector, ScalarFn scalar, double* values, std::size_t count) {
    if (has_avx2()) {
        apply_avx2(vector, scalar, values, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) values[i] = scalar(values[i]);
}
// Expands to two arguments here and to one in the other build, matching the apply of each, so the
// public functions below are written once.
#define VELORIM_VECTOR(name) &_ZGVdN4v_##name, &scalar_##name
#else
void apply(ScalarFn scalar, double* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) values[i] = scalar(values[i]);
}
#define VELORIM_VECTOR(name) &scalar_##name
#endif

}  // namespace

void exp_in_place(double* values, std::size_t count) { apply(VELORIM_VECTOR(exp), values, count); }
void log_in_place(double* values, std::size_t count) { apply(VELORIM_VECTOR(log), values, count); }
void sin_in_place(double* values, std::size_t count) { apply(VELORIM_VECTOR(sin), values, count); }
void cos_in_place(double* values, std::size_t count) { apply(VELORIM_VECTOR(cos), values, count); }
void tanh_in_place(double* values, std::size_t count) { apply(VELORIM_VECTOR(tanh), values, count); }
void erf_in_place(double* values, std::size_t count) { apply(VELORIM_VECTOR(erf), values, count); }
void atan_in_place(double* values, std::size_t count) { apply(VELORIM_VECTOR(atan), values, count); }

}  // namespace velorim::experimental
