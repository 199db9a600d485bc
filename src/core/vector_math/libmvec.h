#pragma once
// glibc's vector maths (libmvec): the 4-lane AVX2 and 8-lane AVX-512 variants of the elementary
// functions, within 4 ulp of libm with its NaN and infinity handling. Declared here once; every
// caller is compiled for the matching instruction set and checks the processor first.
#if defined(__x86_64__)
#include <immintrin.h>

#define VELORIM_AVX2 __attribute__((target("avx2,fma")))
#define VELORIM_AVX512 __attribute__((target("avx512f")))

#define VELORIM_LIBMVEC_UNARY(name)                      \
    VELORIM_AVX2 __m256d _ZGVdN4v_##name(__m256d);       \
    VELORIM_AVX512 __m512d _ZGVeN8v_##name(__m512d);

extern "C" {
VELORIM_LIBMVEC_UNARY(sin)
VELORIM_LIBMVEC_UNARY(cos)
VELORIM_LIBMVEC_UNARY(tan)
VELORIM_LIBMVEC_UNARY(asin)
VELORIM_LIBMVEC_UNARY(acos)
VELORIM_LIBMVEC_UNARY(atan)
VELORIM_LIBMVEC_UNARY(sinh)
VELORIM_LIBMVEC_UNARY(cosh)
VELORIM_LIBMVEC_UNARY(tanh)
VELORIM_LIBMVEC_UNARY(exp)
VELORIM_LIBMVEC_UNARY(log)
VELORIM_LIBMVEC_UNARY(log10)
VELORIM_LIBMVEC_UNARY(erf)
VELORIM_AVX2 __m256d _ZGVdN4vv_pow(__m256d, __m256d);
VELORIM_AVX512 __m512d _ZGVeN8vv_pow(__m512d, __m512d);
}

#undef VELORIM_LIBMVEC_UNARY
#endif
