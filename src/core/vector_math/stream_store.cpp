/*
 * Copies arrays of doubles with non-temporal AVX2 stores where the processor allows it and with
 * std::copy elsewhere.
 */
#include "core/vector_math/stream_store.h"

#include "base/cpu_features.h"

#include <algorithm>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace velorim::vector_math {

namespace {

#if defined(__x86_64__)
constexpr std::uintptr_t kVectorBytes = 32;
constexpr std::size_t kLanes = 4;

__attribute__((target("avx2"))) void stream_copy_avx2(const double* in, double* out, std::size_t n) {
    const auto address = reinterpret_cast<std::uintptr_t>(out);
    // Streaming stores need a 32-byte aligned target, which whole-double steps can never reach
    // from such an address.
    if (address % sizeof(double) != 0) {
        std::copy(in, in + n, out);
        return;
    }
    // Elements before the first 32-byte boundary of `out` take plain stores.
    std::size_t i = std::min(n, (kVectorBytes - address % kVectorBytes) % kVectorBytes / sizeof(double));
    // With the address 8 bytes past a boundary, (32 - 8) / 8 gives 3 plain elements; the outer
    // modulo makes an aligned address give 0.
    std::copy(in, in + i, out);
    for (; i + kLanes <= n; i += kLanes) _mm256_stream_pd(out + i, _mm256_loadu_pd(in + i));
    std::copy(in + i, in + n, out + i);
}
#endif

}  // namespace

void stream_copy(const double* in, double* out, std::size_t n) {
#if defined(__x86_64__)
    if (numerics::has_avx2_fma()) return stream_copy_avx2(in, out, n);
#endif
    std::copy(in, in + n, out);
}

void stream_fence() {
#if defined(__x86_64__)
    _mm_sfence();
#endif
}

}  // namespace velorim::vector_math
