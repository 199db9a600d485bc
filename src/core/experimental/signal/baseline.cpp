/*
 * Estimates a background under a measured signal and subtracts it. correct_baseline picks the
 * estimator from key words in the method text; the linear, polynomial and local-minimum estimators
 * use x and return a curve of the same length as y, while the ALS one works from y alone.
 * Subtraction runs index by index, so a baseline must have at least as many values as y. Apart
 * from the length check in correct_baseline, the estimators rely on x and y being equally long.
 */
#include "core/experimental/signal/baseline.h"

#include "numerics/als_baseline.h"
#include "base/error.h"
#include "numerics/moving_min.h"
#include "numerics/polynomial_fit.h"
#include "numerics/smoothing_spline.h"

#include <algorithm>
#include <cmath>

namespace velorim::experimental {

namespace {

constexpr double kAlsAsymmetry = 0.01;
constexpr int kAlsIterations = 15;
constexpr int kPolynomialDegree = 3;
constexpr std::size_t kMinEndSamples = 5;
constexpr std::size_t kEndSampleDivisor = 10;
constexpr std::size_t kMinEnvelopeWindow = 5;
constexpr std::size_t kEnvelopeWindowDivisor = 20;
// The spline is fitted with y measured in hundredths of the envelope's span, so that its
// smoothing factor (one squared unit per sample) means the same for counts and megacounts.
constexpr double kSpanDivisions = 100.0;

std::vector<double> subtract(std::span<const double> y, const std::vector<double>& baseline) {
    std::vector<double> out(y.size());
    for (std::size_t i = 0; i < y.size(); ++i) out[i] = y[i] - baseline[i];
    return out;
}

}  // namespace

std::vector<double> linear_baseline(std::span<const double> x, std::span<const double> y) {
    const std::size_t n = y.size();
    if (n == 0) return {};
    const double dx = x[n - 1] - x[0];
    std::vector<double> base(n);
    for (std::size_t i = 0; i < n; ++i) {
        // A single abscissa (one sample, or all x equal) gives the flat line through the first sample.
        base[i] = dx == 0.0 ? y[0] : y[0] + (y[n - 1] - y[0]) * (x[i] - x[0]) / dx;
    }
    return base;
}

std::vector<double> polynomial_baseline(std::span<const double> x, std::span<const double> y) {
    const std::size_t n = y.size();
    if (n == 0) return {};
    // Only the two ends of the signal are fitted, so peaks in the middle do not pull the cubic up.
    // With 200 samples each end has max(5, 20) = 20. With 8 samples each has 5, the ends overlap,
    // and samples 3 and 4 enter the fit twice.
    const std::size_t ends = std::min(n, std::max(kMinEndSamples, n / kEndSampleDivisor));
    std::vector<double> xs;
    std::vector<double> ys;
    for (std::size_t i = 0; i < ends; ++i) {
        xs.push_back(x[i]);
        ys.push_back(y[i]);
    }
    for (std::size_t i = n - ends; i < n; ++i) {
        xs.push_back(x[i]);
        ys.push_back(y[i]);
    }
    return numerics::fit_polynomial(xs, ys, kPolynomialDegree).evaluate(x);
}

// A moving minimum follows the lower edge of the signal and a smoothing spline rounds off its
// steps. If the spline cannot be fitted or gives a non-finite value, the unsmoothed envelope
// serves as the baseline.
std::vector<double> local_minimum_baseline(std::span<const double> x, std::span<const double> y) {
    const std::size_t n = y.size();
    if (n == 0) return {};
    // The window grows with the signal: 200 samples give 10, and fewer than 120 give the minimum
    // of 5.
    const std::vector<double> envelope = numerics::moving_min(y, std::max(kMinEnvelopeWindow, n / kEnvelopeWindowDivisor));
    const auto [low, high] = std::minmax_element(envelope.begin(), envelope.end());
    const double span = *high - *low;
    // An envelope from 0 to 5000 gives a unit of 50 and is fitted as 0 to 100. A flat or
    // non-finite envelope keeps unit 1, which avoids dividing by zero.
    const double unit = std::isfinite(span) && span > 0.0 ? span / kSpanDivisions : 1.0;
    std::vector<double> scaled(n);
    for (std::size_t i = 0; i < n; ++i) scaled[i] = envelope[i] / unit;
    const auto spline = numerics::fit_smoothing_spline(x, scaled, static_cast<double>(n));
    if (!spline) return envelope;
    std::vector<double> base = spline->spline.evaluate(x);
    // The spline was fitted in scaled units, so its values return to those of y before the finite
    // check and the subtraction.
    for (double& v : base) v *= unit;
    if (!std::all_of(base.begin(), base.end(), [](double v) { return std::isfinite(v); })) return envelope;
    return base;
}

std::vector<double> als_corrected(std::span<const double> y, double lam, double p, int niter) {
    return subtract(y, numerics::als_baseline(y, lam, p, niter));
}

std::vector<double> correct_baseline(std::span<const double> x, std::span<const double> y, const std::string& method, double lam) {
    if (x.size() != y.size()) throw Error("x e y devem ter o mesmo número de pontos.");
    // The search is case-sensitive and the first key word found decides, so a text with both
    // "Linear" and "ALS" gets the linear baseline.
    if (method.find("Linear") != std::string::npos) return subtract(y, linear_baseline(x, y));
    if (method.find("Polinomial") != std::string::npos) return subtract(y, polynomial_baseline(x, y));
    if (method.find("ALS") != std::string::npos) return als_corrected(y, lam, kAlsAsymmetry, kAlsIterations);
    if (method.find("Mínimo") != std::string::npos) return subtract(y, local_minimum_baseline(x, y));
    return {y.begin(), y.end()};
}

}  // namespace velorim::experimental
