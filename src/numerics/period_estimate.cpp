#include "numerics/period_estimate.h"

#include "numerics/autocorrelation.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace velorim::numerics {

namespace {

// A repetition counts once the series matches its shifted self this well (1: perfectly).
constexpr double kMinClarity = 0.5;
// The first maximum within this share of the highest one is the fundamental: later maxima at
// multiples of the period are as high, and only noise or a drifting amplitude can make them higher.
constexpr double kKeyMaximumShare = 0.8;
// Lags whose overlap is shorter than a quarter of the series are not compared.
constexpr std::size_t kMinOverlapDivisor = 4;
// Multiples of the period are read only at lags whose overlap is at least half the series.
constexpr std::size_t kMultipleOverlapDivisor = 2;
constexpr std::size_t kMinSamples = 8;

// n(τ) = 2·Σ u_i·u_(i+τ) / Σ (u_i² + u_(i+τ)²) over the overlap: a correlation in [−1, 1] that,
// unlike the raw autocorrelation, does not shrink as the overlap does.
std::vector<double> normalised_square_difference(std::span<const double> u) {
    const std::size_t n = u.size();
    const std::vector<double> r = autocorrelation(u);
    std::vector<double> energy(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) energy[i + 1] = energy[i] + u[i] * u[i];
    std::vector<double> nsdf(n, 0.0);
    for (std::size_t lag = 0; lag < n; ++lag) {
        const double m = energy[n - lag] + (energy[n] - energy[lag]);
        nsdf[lag] = m > 0.0 ? 2.0 * r[lag] / m : 0.0;
    }
    return nsdf;
}

struct KeyMaximum {
    std::size_t lag;
    double value;
};

// The highest lag of each positive lobe after the first crossing below zero; a lobe cut by the end
// of the searched range counts only when it already turned down.
std::vector<KeyMaximum> key_maxima(const std::vector<double>& nsdf, std::size_t last_lag) {
    std::vector<KeyMaximum> maxima;
    std::size_t lag = 1;
    while (lag <= last_lag && !(nsdf[lag] < 0.0)) ++lag;
    std::optional<KeyMaximum> lobe;
    for (; lag <= last_lag; ++lag) {
        const double v = nsdf[lag];
        if (v > 0.0) {
            if (!lobe || v > lobe->value) lobe = KeyMaximum{lag, v};
        } else if (lobe) {
            maxima.push_back(*lobe);
            lobe.reset();
        }
    }
    if (lobe && lobe->lag < last_lag) maxima.push_back(*lobe);
    return maxima;
}

struct Shift {
    double lag;
    double mean_square;  // of what the shifted series leaves unmatched
};

// Best shift in [base, base + 1] with y(i + base + f) read linearly between samples: a linear
// least-squares problem in f.
Shift fractional_shift(std::span<const double> y, std::size_t base) {
    const std::size_t n = y.size();
    double ab = 0.0, bb = 0.0, aa = 0.0;
    const std::size_t pairs = n - base - 1;
    for (std::size_t i = 0; i < pairs; ++i) {
        const double a = y[i + base] - y[i];
        const double b = y[i + base + 1] - y[i + base];
        ab += a * b;
        bb += b * b;
        aa += a * a;
    }
    const double f = bb > 0.0 ? std::clamp(-ab / bb, 0.0, 1.0) : 0.0;
    const double left = aa + 2.0 * f * ab + f * f * bb;
    return {static_cast<double>(base) + f, left / static_cast<double>(pairs)};
}

// The better of the shifts on either side of a whole-sample lag.
double refined_lag(std::span<const double> y, std::size_t lag) {
    const Shift below = fractional_shift(y, lag - 1);
    const Shift above = fractional_shift(y, lag);
    return below.mean_square <= above.mean_square ? below.lag : above.lag;
}

// The lag of the highest value within reach of an expected lag.
std::size_t highest_near(const std::vector<double>& nsdf, double expected, double reach, std::size_t last_lag) {
    const auto from = static_cast<std::size_t>(std::max(1.0, std::ceil(expected - reach)));
    const auto to = std::min(last_lag, static_cast<std::size_t>(std::floor(expected + reach)));
    std::size_t best = std::min(from, to);
    for (std::size_t lag = from; lag <= to; ++lag)
        if (nsdf[lag] > nsdf[best]) best = lag;
    return best;
}

}  // namespace

std::optional<double> fundamental_period(std::span<const double> y) {
    const std::size_t n = y.size();
    if (n < kMinSamples) return std::nullopt;
    if (!std::all_of(y.begin(), y.end(), [](double v) { return std::isfinite(v); })) return std::nullopt;
    const double mean = std::accumulate(y.begin(), y.end(), 0.0) / static_cast<double>(n);
    std::vector<double> u(y.begin(), y.end());
    for (auto& v : u) v -= mean;

    const std::vector<double> nsdf = normalised_square_difference(u);
    const std::size_t last_lag = n - n / kMinOverlapDivisor - 1;
    const std::vector<KeyMaximum> maxima = key_maxima(nsdf, last_lag);
    if (maxima.empty()) return std::nullopt;
    const double highest =
        std::max_element(maxima.begin(), maxima.end(), [](const KeyMaximum& a, const KeyMaximum& b) {
            return a.value < b.value;
        })->value;
    if (highest < kMinClarity) return std::nullopt;
    const auto first = std::find_if(maxima.begin(), maxima.end(),
                                    [&](const KeyMaximum& m) { return m.value >= kKeyMaximumShare * highest; });

    // Each doubling of the multiple read halves what the interpolation and the noise leave in the
    // period, while the overlap keeps half the series.
    double period = refined_lag(y, first->lag);
    const double longest_multiple = static_cast<double>(n / kMultipleOverlapDivisor);
    for (double multiple = 2.0; multiple * period <= longest_multiple; multiple *= 2.0) {
        const std::size_t lag = highest_near(nsdf, multiple * period, 0.25 * period, last_lag);
        period = refined_lag(y, lag) / multiple;
    }
    return period;
}

}  // namespace velorim::numerics
