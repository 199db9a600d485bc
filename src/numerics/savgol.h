#pragma once
// Savitzky–Golay smoothing on sample positions. Where the window does not fit, the values come
// from the polynomial fitted to the first (last) window of samples, evaluated there.
#include <cstddef>
#include <span>
#include <vector>

namespace velorim::numerics {

// `window` odd, `order` below `window`, and at least `window` samples; velorim::Error otherwise.
std::vector<double> savgol_filter(std::span<const double> y, std::size_t window, int order);

}  // namespace velorim::numerics
