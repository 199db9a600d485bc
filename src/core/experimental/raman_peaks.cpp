/*
 * Evaluates one peak of a chosen shape over a set of sample positions. The type's text selects a
 * shape description, and the shape decides how evaluate_peak reads p: position second, then one
 * width, or two widths and a mixing fraction. No state is kept, and out must hold at least as many
 * values as x.
 */
#include "core/experimental/raman_peaks.h"

#include <algorithm>
#include <algorithm>
#include <cmath>

namespace velorim::experimental {

namespace {

constexpr double kWidthGuard = 1e-15;

const PeakShapeInfo kLorentzian{PeakShape::lorentzian, 3, {"A", "x₀", "γ"}};
const PeakShapeInfo kGaussian{PeakShape::gaussian, 3, {"A", "μ", "σ"}};
const PeakShapeInfo kPseudoVoigt{PeakShape::pseudo_voigt, 5, {"A", "x₀", "σ", "γ", "η"}};

// The sign of a width is ignored, so −2 and 2 draw the same curve, and 0 becomes a very narrow
// peak instead of a division by zero.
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
        for (std::size_t i = 0; i < n; ++i) {
            const double d = x[i] - p[1];
            out[i] = p[0] * g2 / (d * d + g2);
        }
        break;
    }
    case PeakShape::gaussian: {
        const double s = guard_width(p[2]);
        const double inv = 1.0 / (2.0 * s * s);
        for (std::size_t i = 0; i < n; ++i) {
            const double d = x[i] - p[1];
            // Far from the centre the exponential underflows to 0, so distant samples add nothing.
            out[i] = p[0] * std::exp(-d * d * inv);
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
            // η = 1 leaves a pure Lorentzian and η = 0 a pure Gaussian.
            out[i] = p[0] * (eta * g2 / (d * d + g2) + (1.0 - eta) * std::exp(-d * d * inv));
        }
        break;
    }
    }
}

}  // namespace velorim::experimental
