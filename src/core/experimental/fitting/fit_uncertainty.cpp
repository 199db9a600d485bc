#include "core/experimental/fitting/fit_uncertainty.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velorim::experimental {

namespace {

// The step starts at this fraction of the parameter itself: a step on a fixed floor is far too
// coarse for a parameter of 1e-7 that multiplies x³ in a denominator. A parameter near zero
// barely moves the residuals with such a step, so it grows until the change stands clear of the
// rounding of the values, but never past a fraction of the parameter's larger scale.
constexpr double kRelativeStep = 1e-6;
constexpr double kZeroParameterStep = 1e-6;
constexpr double kMeasurableChange = 1e-8;
constexpr double kStepGrowth = 100.0;
constexpr double kLargestStep = 1e-3;

double largest_magnitude(std::span<const double> a, std::span<const double> b) {
    double m = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) m = std::max({m, std::abs(a[i]), std::abs(b[i])});
    return m;
}

double largest_difference(std::span<const double> a, std::span<const double> b) {
    double m = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) m = std::max(m, std::abs(a[i] - b[i]));
    return m;
}

}  // namespace

numerics::FitStatistics fit_uncertainty(const ResidualFunction& residuals, std::size_t n, std::span<const double> popt,
                                        double r2) {
    std::vector<double> p(popt.begin(), popt.end());
    std::vector<double> at(n), up(n), down(n);
    residuals(p, at);
    Eigen::MatrixXd jacobian(static_cast<Eigen::Index>(n), static_cast<Eigen::Index>(p.size()));
    for (std::size_t k = 0; k < p.size(); ++k) {
        const double keep = p[k];
        const double largest = kLargestStep * std::max(std::abs(keep), 1.0);
        double h = keep != 0.0 ? kRelativeStep * std::abs(keep) : kZeroParameterStep;
        for (;;) {
            p[k] = keep + h;
            residuals(p, up);
            p[k] = keep - h;
            residuals(p, down);
            p[k] = keep;
            const bool measurable = largest_difference(up, down) >= kMeasurableChange * largest_magnitude(up, down);
            if (measurable || h * kStepGrowth > largest) break;
            h *= kStepGrowth;
        }
        for (std::size_t i = 0; i < n; ++i) {
            jacobian(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(k)) = (up[i] - down[i]) / (2 * h);
        }
    }
    return numerics::fit_statistics(jacobian, at, p, r2);
}

numerics::FitStatistics fit_uncertainty(const ModelFunction& func, std::span<const double> x, std::span<const double> y,
                                        std::span<const double> popt, double r2) {
    const auto residuals = [&](std::span<const double> p, std::span<double> out) {
        func.eval(x, p, out);
        for (std::size_t i = 0; i < out.size(); ++i) out[i] -= y[i];
    };
    return fit_uncertainty(residuals, y.size(), popt, r2);
}

numerics::FitStatistics fit_uncertainty(const ThermalLensFit& fit, std::span<const double> x, std::span<const double> y) {
    std::vector<double> x_used, y_used;
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        if (x[i] < 0.0) continue;
        x_used.push_back(x[i]);
        y_used.push_back(y[i]);
    }
    return fit_uncertainty(fit.func, x_used, y_used, fit.params, fit.r2);
}

}  // namespace velorim::experimental
