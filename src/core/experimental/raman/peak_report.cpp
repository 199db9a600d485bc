/*
 * Turns the fitted parameters of a sum of peaks into centre, height, width at half maximum and
 * area for each peak, with standard errors. The residuals of the joint fit are rebuilt first to
 * obtain one covariance over all parameters; each peak then reads its own diagonal block, and
 * figure() carries it to the derived quantities through numerical derivatives. Parameters lie peak
 * after peak as height, position, width and, for the pseudo-Voigt, a second width and the mixing.
 * The peak type must therefore be the one that was fitted, and the statistics must belong to the
 * same result.
 */
#include "core/experimental/raman/peak_report.h"

#include "core/experimental/fitting/fit_uncertainty.h"
#include "core/experimental/raman/raman_peaks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace velorim::experimental {

namespace {

// Widths as the shapes use them, the mixing clipped as they clip it.
constexpr double kSmallestWidth = 1e-15;
// A cap, because once lo and hi are neighbouring doubles the midpoint may stop moving either of
// them and lo < hi would stay true.
constexpr int kHalfMaximumBisections = 200;
constexpr double kRelativeStep = 1e-6;
constexpr double kZeroStep = 1e-9;

// The floor keeps the squared widths in the profile's denominators from being zero.
double width(double w) { return std::max(std::abs(w), kSmallestWidth); }

// Half the FWHM of η·L + (1 − η)·G: both parts are at or above half height at the smaller of
// their half widths and at or below it at the larger, and the sum falls monotonically between.
double pseudo_voigt_half_width(double sigma, double gamma, double eta) {
    // A Gaussian falls to half height at about 1.1774·sigma, a Lorentzian at gamma itself.
    const double gauss_half = sigma * std::sqrt(2.0 * std::numbers::ln2);
    const auto profile = [&](double d) {
        return eta * gamma * gamma / (d * d + gamma * gamma) + (1.0 - eta) * std::exp(-d * d / (2.0 * sigma * sigma));
    };
    // The half-height point stays between lo and hi. For sigma 1, gamma 2, eta 0.5 the bracket is
    // 1.1774 to 2; the profile at 1.5887 is about 0.448, so hi moves there. Equal half widths skip
    // the loop and are returned as they are.
    double lo = std::min(gamma, gauss_half), hi = std::max(gamma, gauss_half);
    for (int i = 0; i < kHalfMaximumBisections && lo < hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        (profile(mid) > 0.5 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

double fwhm_of(PeakShape shape, std::span<const double> p) {
    switch (shape) {
        case PeakShape::lorentzian: return 2.0 * width(p[2]);
        case PeakShape::gaussian: return 2.0 * std::sqrt(2.0 * std::numbers::ln2) * width(p[2]);
        case PeakShape::pseudo_voigt: return 2.0 * pseudo_voigt_half_width(width(p[2]), width(p[3]), std::clamp(p[4], 0.0, 1.0));
    }
    return 0.0;
}

// Integrals over the whole axis, not just the sampled range. The shapes have height p[0] at their
// centre, so the area grows with the width and takes the sign of the height.
double area_of(PeakShape shape, std::span<const double> p) {
    const double root_two_pi = std::sqrt(2.0 * std::numbers::pi);
    switch (shape) {
        case PeakShape::lorentzian: return std::numbers::pi * p[0] * width(p[2]);
        case PeakShape::gaussian: return root_two_pi * p[0] * width(p[2]);
        case PeakShape::pseudo_voigt: {
            const double eta = std::clamp(p[4], 0.0, 1.0);
            // Each part has unit height, so the areas mix with the same weights: height 2, both
            // widths 1 and eta 0.5 give 2·(1.5708 + 1.2533), about 5.648.
            return p[0] * (eta * std::numbers::pi * width(p[3]) + (1.0 - eta) * root_two_pi * width(p[2]));
        }
    }
    return 0.0;
}

// g(p) of one peak and its standard error gᵀ·C·g, with C that peak's block of the covariance.
// Parameters the figure does not depend on stay out, so that their indeterminate entries do not
// spread to it.
PeakFigure figure(const std::function<double(std::span<const double>)>& g, std::vector<double> p,
                  const Eigen::MatrixXd& covariance, std::size_t first) {
    const double value = g(p);
    std::vector<double> gradient(p.size());
    for (std::size_t k = 0; k < p.size(); ++k) {
        const double keep = p[k];
        // A relative step would vanish for a parameter at zero and make the quotient below 0/0.
        const double h = keep != 0.0 ? kRelativeStep * std::abs(keep) : kZeroStep;
        p[k] = keep + h;
        const double up = g(p);
        p[k] = keep - h;
        const double down = g(p);
        // Restored before the next parameter, so that each derivative moves one parameter alone.
        p[k] = keep;
        gradient[k] = (up - down) / (2.0 * h);
    }
    double variance = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        for (std::size_t j = 0; j < p.size(); ++j) {
            // A skip rather than a product, because 0·NaN is NaN. The test for exact zero works
            // since a figure that ignores a parameter returns the same value for both steps.
            if (gradient[i] == 0.0 || gradient[j] == 0.0) continue;
            variance += gradient[i] * gradient[j] *
                        covariance(static_cast<Eigen::Index>(first + i), static_cast<Eigen::Index>(first + j));
        }
    }
    // A NaN entry that does take part makes the error NaN and leaves the value intact.
    return {value, std::sqrt(variance)};
}

}  // namespace

numerics::FitStatistics deconvolution_statistics(std::span<const double> x, std::span<const double> y,
                                                 const DeconvolutionResult& result, const std::string& peak_type) {
    const PeakShapeInfo& info = peak_shape_for(peak_type);
    const std::size_t per_peak = info.n_params;
    const std::size_t peaks = result.params.size() / per_peak;
    const auto residuals = [&](std::span<const double> p, std::span<double> out) {
        std::vector<double> one(x.size());
        // The peaks are accumulated into out, so whatever it held before must be cleared on each
        // call.
        std::fill(out.begin(), out.end(), 0.0);
        for (std::size_t j = 0; j < peaks; ++j) {
            evaluate_peak(info.shape, p.subspan(j * per_peak, per_peak), x, one);
            for (std::size_t i = 0; i < out.size(); ++i) out[i] += one[i];
        }
        for (std::size_t i = 0; i < out.size(); ++i) out[i] -= y[i];
    };
    return fit_uncertainty(residuals, y.size(), result.params, result.r2);
}

std::vector<PeakReport> deconvolution_peak_report(const DeconvolutionResult& result, const std::string& peak_type,
                                                  const numerics::FitStatistics& stats) {
    const PeakShapeInfo& info = peak_shape_for(peak_type);
    const std::size_t per_peak = info.n_params;
    const std::size_t peaks = result.params.size() / per_peak;
    std::vector<PeakReport> report;
    for (std::size_t j = 0; j < peaks; ++j) {
        // The peak's own parameters, copied because figure() takes a vector it can perturb.
        const std::vector<double> p(result.params.begin() + static_cast<std::ptrdiff_t>(j * per_peak),
                                    result.params.begin() + static_cast<std::ptrdiff_t>((j + 1) * per_peak));
        // Row and column where this peak's block starts in the joint covariance: with five
        // parameters per peak, the second peak uses 5 to 9. Overlap with other peaks is already
        // reflected in that block, as all were fitted together.
        const std::size_t first = j * per_peak;
        PeakReport peak;
        peak.centre = figure([](std::span<const double> q) { return q[1]; }, p, stats.covariance, first);
        peak.height = figure([](std::span<const double> q) { return q[0]; }, p, stats.covariance, first);
        peak.fwhm = figure([&](std::span<const double> q) { return fwhm_of(info.shape, q); }, p, stats.covariance, first);
        peak.area = figure([&](std::span<const double> q) { return area_of(info.shape, q); }, p, stats.covariance, first);
        report.push_back(peak);
    }
    return report;
}

std::vector<PeakReport> deconvolution_peak_report(std::span<const double> x, std::span<const double> y,
                                                  const DeconvolutionResult& result, const std::string& peak_type) {
    return deconvolution_peak_report(result, peak_type, deconvolution_statistics(x, y, result, peak_type));
}

}  // namespace velorim::experimental
