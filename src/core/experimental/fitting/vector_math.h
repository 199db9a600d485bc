#pragma once
// The fit models' in-place view of the shared vector maths (core/vector_math): the same kernels,
// and so the same values, as the expression evaluator's.
#include "core/vector_math/elementwise.h"

#include <cstddef>

namespace velorim::experimental {

inline void exp_in_place(double* values, std::size_t count) {
    vector_math::apply(vector_math::Function::exp, values, values, count);
}
inline void log_in_place(double* values, std::size_t count) {
    vector_math::apply(vector_math::Function::log, values, values, count);
}
inline void sin_in_place(double* values, std::size_t count) {
    vector_math::apply(vector_math::Function::sin, values, values, count);
}
inline void cos_in_place(double* values, std::size_t count) {
    vector_math::apply(vector_math::Function::cos, values, values, count);
}
inline void tanh_in_place(double* values, std::size_t count) {
    vector_math::apply(vector_math::Function::tanh, values, values, count);
}
inline void erf_in_place(double* values, std::size_t count) {
    vector_math::apply(vector_math::Function::erf, values, values, count);
}
inline void atan_in_place(double* values, std::size_t count) {
    vector_math::apply(vector_math::Function::atan, values, values, count);
}
// values[i] = pow(values[i], exponent), with std::pow's special values.
inline void pow_in_place(double* values, double exponent, std::size_t count) {
    vector_math::power(values, 0.0, nullptr, exponent, values, count);
}

}  // namespace velorim::experimental
