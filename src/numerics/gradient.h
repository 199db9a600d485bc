#pragma once
// Derivatives and running integrals of sampled data over uneven abscissas.
#include <span>
#include <vector>

namespace velorim::numerics {

// Second-order central differences inside, first-order one-sided differences at the two ends.
// Needs at least two samples.
std::vector<double> gradient(std::span<const double> x, std::span<const double> y);

// Running trapezoidal integral, 0 at the first sample, one value per sample.
std::vector<double> cumulative_trapezoid(std::span<const double> x, std::span<const double> y);

}  // namespace velorim::numerics
