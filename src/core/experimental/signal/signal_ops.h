#pragma once
// Operations on one measured signal (x ascending, y of the same length). None touches the
// engine's table.
#include <span>
#include <utility>
#include <vector>

namespace velorim::experimental {

// Composite Simpson over the given abscissas, the last interval corrected when their count is
// odd. Fewer than two samples give 0, two give the trapezoid.
double calculate_integral(std::span<const double> x, std::span<const double> y);

// (x unchanged, dy/dx). At least two samples.
std::pair<std::vector<double>, std::vector<double>> calculate_derivative(std::span<const double> x, std::span<const double> y);

// Running trapezoidal integral, 0 at the first sample.
std::vector<double> calculate_running_integral(std::span<const double> x, std::span<const double> y);

// The smoothing window actually used for `window` on `n` samples (odd, at least 5, at most n or
// n − 1), or 0 when the signal is returned unchanged.
long effective_smoothing_window(long window, std::size_t n);
// Savitzky–Golay of order 3 over the effective window; y itself when the window does not fit.
std::vector<double> smooth_data(std::span<const double> y, long window = 11);

// Linear interpolation between the clicked points sorted by x, flat outside them.
std::vector<double> compute_manual_baseline(std::span<const double> x, const std::vector<std::pair<double, double>>& baseline_points);

// The points with xmin <= x <= xmax, in order.
std::pair<std::vector<double>, std::vector<double>> clip_to_range(std::span<const double> x, std::span<const double> y,
                                                                  double xmin, double xmax);

}  // namespace velorim::experimental
