#pragma once
// Moving minimum over a window of samples, the ends padded with the end values.
#include <cstddef>
#include <span>
#include <vector>

namespace velorim::numerics {

// out[i] = min of y over indexes i - size/2 ... i - size/2 + size - 1, indexes past either end
// taking the end sample. NaN samples propagate to every window that holds them.
std::vector<double> moving_min(std::span<const double> y, std::size_t size);

}  // namespace velorim::numerics
