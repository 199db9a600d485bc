#pragma once
// Asymmetric least squares baseline (Eilers & Boelens): a smooth curve z under the signal,
// from repeated weighted solves of (W + λ·DᵀD)·z = W·y with D the second-difference operator.
#include <span>
#include <vector>

namespace velorim::numerics {

// The baseline z itself. Weights start at 1; after each solve w_i = p where y_i > z_i and 1 − p
// elsewhere. At least three samples and 0 ≤ λ ≤ 1e9 (larger λ lose the weights to rounding);
// velorim::Error otherwise.
std::vector<double> als_baseline(std::span<const double> y, double lam, double p, int niter);

}  // namespace velorim::numerics
