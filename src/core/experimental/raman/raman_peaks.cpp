/*
 * Computes the curve of one Raman peak, and the numerical slope of that curve in each of its
 * parameters, for a fit that adds several peaks together. peak_shape_for turns the type's text
 * into a shape, which fixes the parameter order that evaluate_peak and forward_differences both
 * index by: amplitude, position, widths and, for the mixed shape, the fraction. Both functions
 * pass widths and fractions through the same guards, so the slopes describe the curve that is
 * evaluated. Nothing is kept between calls, and the caller provides output with room for each x.
 */
#include "core/experimental/raman/raman_peaks.h"

#include <algorithm>
#include <cmath>

namespace velorim::experimental {

namespace {

// Keeps the squared width above zero: at the centre, a zero width would give 0/0 in the Lorentzian
// and NaN in the Gaussian exponent.
constexpr double kWidthGuard = 1e-15;

// The names stand in the order in which p is indexed below, and the count must match them.
const PeakShapeInfo kLorentzian{PeakShape::lorentzian, 3, {"A", "x₀", "γ"}};
const PeakShapeInfo kGaussian{PeakShape::gaussian, 3, {"A", "μ", "σ"}};
const PeakShapeInfo kPseudoVoigt{PeakShape::pseudo_voigt, 5, {"A", "x₀", "σ", "γ", "η"}};

// exp of anything below this is 0; skipping the call avoids the library's slow underflow path,
// which the far tails of narrow Gaussians hit on most samples.
constexpr double kExpUnderflow = -745.2;

double gaussian_factor(double exponent) { return exponent < kExpUnderflow ? 0.0 : std::exp(exponent); }

double guard_width(double w) { return std::max(std::abs(w), kWidthGuard); }

double clip_fraction(double eta) { return std::clamp(eta, 0.0, 1.0); }

}  // namespace

const PeakShapeInfo& peak_shape_for(const std::string& peak_type) {
    if (peak_type == "Gaussiano") return kGaussian;
    if (peak_type == "Pseudo-Voigt") return kPseudoVoigt;
    return kLorentzian;
}

void evaluate_peak(PeakShape shape, std::span<const double> p, std::span<const double> x, std::span<double> out) {
    const std::size_t n = x.size();
    switch (shape) {
    case PeakShape::lorentzian: {
        const double g2 = guard_width(p[2]) * guard_width(p[2]);
        // The amplitude is the height at the centre and γ the half width at half height: with p =
        // {2, 0, 3}, x = 3 gives 2·9/(9 + 9) = 1.
        for (std::size_t i = 0; i < n; ++i) {
            const double d = x[i] - p[1];
            out[i] = p[0] * g2 / (d * d + g2);
        }
        break;
    }
    case PeakShape::gaussian: {
        const double s = guard_width(p[2]);
        // One σ from the centre the exponent is −1/2, which leaves about 0.607 of the amplitude.
        const double inv = 1.0 / (2.0 * s * s);
        for (std::size_t i = 0; i < n; ++i) {
            const double d = x[i] - p[1];
            out[i] = p[0] * gaussian_factor(-d * d * inv);
        }
        break;
    }
    case PeakShape::pseudo_voigt: {
        const double s = guard_width(p[2]);
        const double g2 = guard_width(p[3]) * guard_width(p[3]);
        const double eta = clip_fraction(p[4]);
        const double inv = 1.0 / (2.0 * s * s);
        for (std::size_t i = 0; i < n; ++i) {
            const double d = x[i] - p[1];
            // Both parts are 1 at the centre, so p[0] is the height there whatever the fraction;
            // away from it, η weighs the Lorentzian and 1 − η the Gaussian.
            out[i] = p[0] * (eta * g2 / (d * d + g2) + (1.0 - eta) * gaussian_factor(-d * d * inv));
        }
        break;
    }
    }
}

namespace {

double lorentz_part(double d, double g2) { return g2 / (d * d + g2); }
double gauss_part(double d, double s) { return gaussian_factor(-d * d / (2.0 * s * s)); }

}  // namespace

// Each column moves one parameter and holds the others. Every step must be nonzero, because it is
// the divisor. The unmoved value, base, is rebuilt from the same helpers as the moved ones, so
// both sides of each subtraction go through the same arithmetic.
void forward_differences(PeakShape shape, std::span<const double> p, std::span<const double> h,
                         std::span<const double> x, Eigen::Ref<Eigen::MatrixXd> col) {
    const std::size_t n = x.size();
    const double A = p[0], A1 = p[0] + h[0];
    switch (shape) {
    case PeakShape::lorentzian: {
        const double g2 = guard_width(p[2]) * guard_width(p[2]);
        const double g2_moved = guard_width(p[2] + h[2]) * guard_width(p[2] + h[2]);
        for (std::size_t i = 0; i < n; ++i) {
            const auto r = static_cast<Eigen::Index>(i);
            const double d = x[i] - p[1];
            const double base = A * lorentz_part(d, g2);
            // The amplitude only scales the curve, so this column comes back to the unit-height
            // shape: at d = γ it is 0.5, up to rounding.
            col(r, 0) = (A1 * lorentz_part(d, g2) - base) / h[0];
            col(r, 1) = (A * lorentz_part(x[i] - (p[1] + h[1]), g2) - base) / h[1];
            col(r, 2) = (A * lorentz_part(d, g2_moved) - base) / h[2];
        }
        break;
    }
    case PeakShape::gaussian: {
        const double s = guard_width(p[2]), s_moved = guard_width(p[2] + h[2]);
        for (std::size_t i = 0; i < n; ++i) {
            const auto r = static_cast<Eigen::Index>(i);
            const double d = x[i] - p[1];
            const double G = gauss_part(d, s);
            const double base = A * G;
            col(r, 0) = (A1 * G - base) / h[0];
            col(r, 1) = (A * gauss_part(x[i] - (p[1] + h[1]), s) - base) / h[1];
            col(r, 2) = (A * gauss_part(d, s_moved) - base) / h[2];
        }
        break;
    }
    case PeakShape::pseudo_voigt: {
        const double s = guard_width(p[2]), s_moved = guard_width(p[2] + h[2]);
        const double g2 = guard_width(p[3]) * guard_width(p[3]);
        const double g2_moved = guard_width(p[3] + h[3]) * guard_width(p[3] + h[3]);
        // The moved fraction is clipped too, while the divisor stays h[4]: from η = 1, a step of
        // −0.01 reaches 0.99, but +0.01 stays at 1 and gives a column of zeros.
        const double eta = clip_fraction(p[4]), eta_moved = clip_fraction(p[4] + h[4]);
        for (std::size_t i = 0; i < n; ++i) {
            const auto r = static_cast<Eigen::Index>(i);
            const double d = x[i] - p[1];
            const double L = lorentz_part(d, g2), G = gauss_part(d, s);
            const double base = A * (eta * L + (1.0 - eta) * G);
            const double d_moved = x[i] - (p[1] + h[1]);
            col(r, 0) = (A1 * (eta * L + (1.0 - eta) * G) - base) / h[0];
            col(r, 1) = (A * (eta * lorentz_part(d_moved, g2) + (1.0 - eta) * gauss_part(d_moved, s)) - base) / h[1];
            // σ moves the Gaussian part alone and γ the Lorentzian part alone, so this column
            // reuses L and the next one reuses G.
            col(r, 2) = (A * (eta * L + (1.0 - eta) * gauss_part(d, s_moved)) - base) / h[2];
            col(r, 3) = (A * (eta * lorentz_part(d, g2_moved) + (1.0 - eta) * G) - base) / h[3];
            col(r, 4) = (A * (eta_moved * L + (1.0 - eta_moved) * G) - base) / h[4];
        }
        break;
    }
    }
}

}  // namespace velorim::experimental
