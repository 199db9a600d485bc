#pragma once
// The per-instruction-set entry points behind elementwise.h; callers check the processor first.
#include "core/vector_math/elementwise.h"

namespace velorim::vector_math::detail {

void apply_avx2(Function f, const double* in, double* out, std::size_t n);
void power_avx2(const double* base, double base_scalar, const double* exponent, double exponent_scalar, double* out,
                std::size_t n);
void apply_avx512(Function f, const double* in, double* out, std::size_t n);
void power_avx512(const double* base, double base_scalar, const double* exponent, double exponent_scalar, double* out,
                  std::size_t n);

}  // namespace velorim::vector_math::detail
