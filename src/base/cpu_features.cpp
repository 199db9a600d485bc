/*
 * Asks the processor once per feature and keeps the answer in a function-local static, whose
 * initialisation is thread-safe; builds for other architectures always answer false.
 */
#include "base/cpu_features.h"

namespace velorim::numerics {

bool has_avx2_fma() {
#if defined(__x86_64__)
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    return supported;
#else
    return false;
#endif
}

bool has_avx512f() {
#if defined(__x86_64__)
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f");
    }();
    return supported;
#else
    return false;
#endif
}

}  // namespace velorim::numerics
