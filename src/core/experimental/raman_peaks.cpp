#include "core/experimental/raman_peaks.h"

#include <algorithm>
#include <cmath>

namespace velorim::experimental {

namespace {

constexpr double kWidthGuard = 1e-15;

const PeakShapeInfo kLorentzian{PeakShape::lorentzian, 3, {"A", "x₀", "γ"}};
const PeakShapeInfo kGaussian{PeakShape::gaussian, 3, {"A", "μ", "σ"}};
const PeakShapeInfo kPseudoVoigt{PeakShape::pseudo_voigt, 5, {"A", "x₀", "σ", "γ", "η"}};

struct GuardedWidth {
    double value;  // max(|w|, guard)
    double slope;  // d value / d w
};

GuardedWidth guard_width(double w) {
    if (std::abs(w) > kWidthGuard) return {std::abs(w), w < 0 ? -1.0 : 1.0};
    return {kWidthGuard, 0.0};
}

struct ClippedFraction {
    double value;
    double slope;
};

ClippedFraction clip_fraction(double eta) {
    if (eta < 0.0) return {0.0, 0.0};
    if (eta > 1.0) return {1.0, 0.0};
    return {eta, 1.0};
}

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
        const double g2 = guard_width(p[2]).value * guard_width(p[2]).value;
        for (std::size_t i = 0; i < n; ++i) {
            const double d = x[i] - p[1];
            out[i] = p[0] * g2 / (d * d + g2);
        }
        break;
    }
    case PeakShape::gaussian: {
        const double s = guard_width(p[2]).value;
        const double inv = 1.0 / (2.0 * s * s);
        for (std::size_t i = 0; i < n; ++i) {
            const double d = x[i] - p[1];
            out[i] = p[0] * std::exp(-d * d * inv);
        }
        break;
    }
    case PeakShape::pseudo_voigt: {
        const double s = guard_width(p[2]).value;
        const double g2 = guard_width(p[3]).value * guard_width(p[3]).value;
        const double eta = clip_fraction(p[4]).value;
        const double inv = 1.0 / (2.0 * s * s);
        for (std::size_t i = 0; i < n; ++i) {
            const double d = x[i] - p[1];
            out[i] = p[0] * (eta * g2 / (d * d + g2) + (1.0 - eta) * std::exp(-d * d * inv));
        }
        break;
    }
    }
}

void accumulate_peak(PeakShape shape, std::span<const double> p, std::span<const double> x, std::span<double> sum,
                     Eigen::Ref<Eigen::MatrixXd> jac) {
    const std::size_t n = x.size();
    const double A = p[0];
    switch (shape) {
    case PeakShape::lorentzian: {
        const GuardedWidth g = guard_width(p[2]);
        const double g2 = g.value * g.value;
        for (std::size_t i = 0; i < n; ++i) {
            const double d = x[i] - p[1];
            const double q = 1.0 / (d * d + g2);
            const double L = g2 * q;
            sum[i] += A * L;
            const auto r = static_cast<Eigen::Index>(i);
            jac(r, 0) = L;
            jac(r, 1) = A * 2.0 * d * L * q;
            jac(r, 2) = A * 2.0 * g.value * d * d * q * q * g.slope;
        }
        break;
    }
    case PeakShape::gaussian: {
        const GuardedWidth s = guard_width(p[2]);
        const double inv_s2 = 1.0 / (s.value * s.value);
        for (std::size_t i = 0; i < n; ++i) {
            const double d = x[i] - p[1];
            const double G = std::exp(-0.5 * d * d * inv_s2);
            sum[i] += A * G;
            const auto r = static_cast<Eigen::Index>(i);
            jac(r, 0) = G;
            jac(r, 1) = A * G * d * inv_s2;
            jac(r, 2) = A * G * d * d * inv_s2 / s.value * s.slope;
        }
        break;
    }
    case PeakShape::pseudo_voigt: {
        const GuardedWidth s = guard_width(p[2]);
        const GuardedWidth g = guard_width(p[3]);
        const ClippedFraction eta = clip_fraction(p[4]);
        const double inv_s2 = 1.0 / (s.value * s.value);
        const double g2 = g.value * g.value;
        for (std::size_t i = 0; i < n; ++i) {
            const double d = x[i] - p[1];
            const double q = 1.0 / (d * d + g2);
            const double L = g2 * q;
            const double G = std::exp(-0.5 * d * d * inv_s2);
            const double mix = eta.value * L + (1.0 - eta.value) * G;
            sum[i] += A * mix;
            const auto r = static_cast<Eigen::Index>(i);
            jac(r, 0) = mix;
            jac(r, 1) = A * (eta.value * 2.0 * d * L * q + (1.0 - eta.value) * G * d * inv_s2);
            jac(r, 2) = A * (1.0 - eta.value) * G * d * d * inv_s2 / s.value * s.slope;
            jac(r, 3) = A * eta.value * 2.0 * g.value * d * d * q * q * g.slope;
            jac(r, 4) = A * (L - G) * eta.slope;
        }
        break;
    }
    }
}

}  // namespace velorim::experimental
