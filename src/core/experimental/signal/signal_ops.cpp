/*
 * Wraps the numerics routines for integrals, derivatives, smoothing and interpolation with the
 * checks a measured signal needs. Functions taking both x and y throw when the lengths differ,
 * before any numerics call. smooth_data asks effective_smoothing_window for a usable window first
 * and filters only if there is one. Results are returned in new vectors and the inputs are left
 * alone.
 */
#include "core/experimental/signal/signal_ops.h"

#include "base/error.h"
#include "numerics/gradient.h"
#include "numerics/interpolation.h"
#include "numerics/savgol.h"
#include "numerics/simpson.h"

#include <algorithm>
#include <cmath>

namespace velorim::experimental {

namespace {

constexpr int kSmoothingOrder = 3;
// The smallest odd window with more samples than the four coefficients of a cubic, so the filter
// really smooths instead of passing through every point.
constexpr long kMinSmoothingWindow = kSmoothingOrder + 2;

void require_same_length(std::span<const double> x, std::span<const double> y) {
    if (x.size() != y.size()) throw Error("x e y devem ter o mesmo número de pontos.");
}

}  // namespace

double calculate_integral(std::span<const double> x, std::span<const double> y) {
    require_same_length(x, y);
    return numerics::simpson(x, y);
}

std::pair<std::vector<double>, std::vector<double>> calculate_derivative(std::span<const double> x, std::span<const double> y) {
    require_same_length(x, y);
    return {std::vector<double>(x.begin(), x.end()), numerics::gradient(x, y)};
}

std::vector<double> calculate_running_integral(std::span<const double> x, std::span<const double> y) {
    require_same_length(x, y);
    return numerics::cumulative_trapezoid(x, y);
}

// An even request goes up by one, is raised to at least 5 and is then capped at the largest odd
// number not above n. A request of 10 on 100 samples gives 11; 11 on 8 samples gives 7.
long effective_smoothing_window(long window, std::size_t n) {
    long w = window;
    if (w % 2 == 0) w += 1;
    w = std::max(w, kMinSmoothingWindow);
    const long largest_odd = n % 2 == 1 ? static_cast<long>(n) : static_cast<long>(n) - 1;
    w = std::min(w, largest_odd);
    // The window must be shorter than the signal, so 11 on 11 samples gives 0, and so does any
    // signal of 5 samples or fewer. For n = 0 the cap is -1, which the second test catches.
    if (static_cast<long>(n) <= w || w < kMinSmoothingWindow) return 0;
    return w;
}

std::vector<double> smooth_data(std::span<const double> y, long window) {
    const long w = effective_smoothing_window(window, y.size());
    if (w == 0) return {y.begin(), y.end()};
    return numerics::savgol_filter(y, static_cast<std::size_t>(w), kSmoothingOrder);
}

std::vector<double> compute_manual_baseline(std::span<const double> x, const std::vector<std::pair<double, double>>& baseline_points) {
    if (baseline_points.size() < 2) throw Error("São necessários ao menos 2 pontos para o baseline manual.");
    for (const auto& [px, py] : baseline_points) {
        // Checked before the sort, because a NaN abscissa would break the ordering that the
        // comparison must provide.
        if (!std::isfinite(px) || !std::isfinite(py)) throw Error("Os pontos do baseline manual devem ser números finitos.");
    }
    auto points = baseline_points;
    // A stable sort keeps points with equal x in the order they were given.
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> xp;
    std::vector<double> fp;
    for (const auto& [px, py] : points) {
        xp.push_back(px);
        fp.push_back(py);
    }
    return numerics::interp_linear(x, xp, fp);
}

std::pair<std::vector<double>, std::vector<double>> clip_to_range(std::span<const double> x, std::span<const double> y,
                                                                  double xmin, double xmax) {
    require_same_length(x, y);
    std::pair<std::vector<double>, std::vector<double>> out;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // A NaN abscissa fails both comparisons and is dropped along with its y; xmin above xmax
        // gives an empty result.
        if (x[i] >= xmin && x[i] <= xmax) {
            out.first.push_back(x[i]);
            out.second.push_back(y[i]);
        }
    }
    return out;
}

}  // namespace velorim::experimental
