/*
 * Rescales a signal by a method chosen from key words in a text. Every method reduces to affine,
 * which subtracts an offset and divides by a divisor taken from the signal itself. Each divisor is
 * tested with a greater-than comparison first, which is false for NaN as well as zero, so one NaN
 * sample returns the signal unscaled.
 */
#include "core/experimental/signal/normalization.h"

#include "core/experimental/signal/signal_ops.h"

#include <cmath>

namespace velorim::experimental {

namespace {

constexpr double kMinArea = 1e-30;

// Extremes that turn NaN when any sample is NaN, so the guards then fail.
double nan_max(std::span<const double> y, bool absolute) {
    double m = -INFINITY;
    for (const double v : y) {
        // fmax ignores a NaN operand, so without this test a NaN sample would vanish from the
        // result.
        if (std::isnan(v)) return NAN;
        m = std::fmax(m, absolute ? std::abs(v) : v);
    }
    return m;
}

double nan_min(std::span<const double> y) {
    double m = INFINITY;
    for (const double v : y) {
        if (std::isnan(v)) return NAN;
        m = std::fmin(m, v);
    }
    return m;
}

std::vector<double> affine(std::span<const double> y, double offset, double divisor) {
    std::vector<double> out(y.size());
    for (std::size_t i = 0; i < y.size(); ++i) out[i] = (y[i] - offset) / divisor;
    return out;
}

}  // namespace

std::vector<double> normalize_signal(std::span<const double> x, std::span<const double> y, const std::string& norm_type) {
    const std::vector<double> unchanged(y.begin(), y.end());
    if (y.empty()) return unchanged;
    if (norm_type.find("Pico") != std::string::npos) {
        // The largest magnitude is used, so the sign survives: -4, 2 becomes -1, 0.5.
        const double peak = nan_max(y, true);
        return peak > 0.0 ? affine(y, 0.0, peak) : unchanged;
    }
    if (norm_type.find("Área") != std::string::npos || norm_type.find("Area") != std::string::npos) {
        const double area = calculate_integral(x, y);
        // The divisor keeps its sign, so a signal with area -2 is flipped and its area becomes 1.
        // Only this branch reads x, and calculate_integral throws when the lengths differ.
        return std::abs(area) > kMinArea ? affine(y, 0.0, area) : unchanged;
    }
    if (norm_type.find("Min-Max") != std::string::npos) {
        const double lo = nan_min(y);
        const double range = nan_max(y, false) - lo;
        // Samples 2, 4, 6 have minimum 2 and range 4, and become 0, 0.5, 1.
        return range > 0.0 ? affine(y, lo, range) : unchanged;
    }
    if (norm_type.find("Z-Score") != std::string::npos) {
        double mean = 0.0;
        for (const double v : y) mean += v;
        mean /= static_cast<double>(y.size());
        double var = 0.0;
        for (const double v : y) var += (v - mean) * (v - mean);
        // The variance is divided by n, not n − 1: for 2, 4, 6 it is 8 / 3, so sigma is about
        // 1.63.
        const double sigma = std::sqrt(var / static_cast<double>(y.size()));
        return sigma > 0.0 ? affine(y, mean, sigma) : unchanged;
    }
    return unchanged;
}

}  // namespace velorim::experimental
