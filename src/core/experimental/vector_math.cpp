#include "core/experimental/vector_math.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>

extern "C" __m256d _ZGVdN4v_exp(__m256d);
extern "C" __m256d _ZGVdN4v_log(__m256d);
#endif

namespace velorim::experimental {

namespace {

#if defined(__x86_64__)
__attribute__((target("avx2,fma"))) void exp_avx2(double* values, std::size_t count) {
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        _mm256_storeu_pd(values + i, _ZGVdN4v_exp(_mm256_loadu_pd(values + i)));
    }
    for (; i < count; ++i) values[i] = std::exp(values[i]);
}

__attribute__((target("avx2,fma"))) void log_avx2(double* values, std::size_t count) {
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        _mm256_storeu_pd(values + i, _ZGVdN4v_log(_mm256_loadu_pd(values + i)));
    }
    for (; i < count; ++i) values[i] = std::log(values[i]);
}

bool has_avx2() {
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return supported;
}
#endif

}  // namespace

void exp_in_place(double* values, std::size_t count) {
#if defined(__x86_64__)
    if (has_avx2()) {
        exp_avx2(values, count);
        return;
    }
#endif
    for (std::size_t i = 0; i < count; ++i) values[i] = std::exp(values[i]);
}



void log_in_place(double* values, std::size_t count) {
#if defined(__x86_64__)
    if (has_avx2()) {
        log_avx2(values, count);
        return;
    }
#endif
    for (std::size_t i = 0; i < count; ++i) values[i] = std::log(values[i]);
}

}  // namespace velorim::experimental
