#pragma once
// Element-wise exponential and logarithm over a whole array, through glibc's vector maths when the processor has
// AVX2 (a few ulp from the scalar exp), with the scalar loop as fallback.
#include <cstddef>

namespace velorim::experimental {

void exp_in_place(double* values, std::size_t count);
void log_in_place(double* values, std::size_t count);

}  // namespace velorim::experimental
