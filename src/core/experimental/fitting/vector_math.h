#pragma once
// Element-wise elementary functions over a whole array, through glibc's vector maths when the
// processor has AVX2 (a few ulp from the scalar functions), with scalar loops as fallback.
#include <cstddef>

namespace velorim::experimental {

void exp_in_place(double* values, std::size_t count);
void log_in_place(double* values, std::size_t count);
void sin_in_place(double* values, std::size_t count);
void cos_in_place(double* values, std::size_t count);
void tanh_in_place(double* values, std::size_t count);
void erf_in_place(double* values, std::size_t count);
void atan_in_place(double* values, std::size_t count);
// values[i] = pow(values[i], exponent), within about an ulp of std::pow and with its special values.
void pow_in_place(double* values, double exponent, std::size_t count);

}  // namespace velorim::experimental
