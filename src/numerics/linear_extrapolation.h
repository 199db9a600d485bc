#pragma once
// Piecewise-linear resampling that continues the end segments beyond the samples, instead of
// holding the end values.
#include <span>
#include <vector>

namespace velorim::numerics {

// Values at `at` of the broken line through (xs, ys); xs ascending (repeated values allowed).
// Beyond either end the line goes on along its outermost segment of non-zero width. Throws
// velorim::Error when xs holds fewer than two distinct values or the lengths differ.
std::vector<double> interpolate_linear_extended(std::span<const double> xs, std::span<const double> ys,
                                                std::span<const double> at);

}  // namespace velorim::numerics
