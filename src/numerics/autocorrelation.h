#pragma once
// Autocorrelation of a series at every non-negative lag, through the FFT: O(N log N).
#include <span>
#include <vector>

namespace velorim::numerics {

// r_k = Σ_i u_i·u_(i+k) for k = 0 … N − 1 (no mean removal, no normalisation). The values carry
// a rounding error of order 1e-15·r_0 rather than the exact sums' own error.
std::vector<double> autocorrelation(std::span<const double> u);

}  // namespace velorim::numerics
