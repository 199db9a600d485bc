#pragma once
// What a finished fit knows about its own parameters: the Jacobian of its residuals at the
// optimum, taken by central differences on each parameter's own scale, turned into standard
// errors, intervals, covariance and the goodness figures.
#include "core/experimental/fitting/models.h"
#include "core/experimental/fitting/thermal_lens.h"
#include "numerics/fit_statistics.h"

#include <cstddef>
#include <functional>
#include <span>

namespace velorim::experimental {

// residuals(params, out) writes the n residuals (model − data) at `params`.
using ResidualFunction = std::function<void(std::span<const double> params, std::span<double> out)>;

numerics::FitStatistics fit_uncertainty(const ResidualFunction& residuals, std::size_t n, std::span<const double> popt,
                                        double r2);

numerics::FitStatistics fit_uncertainty(const ModelFunction& func, std::span<const double> x, std::span<const double> y,
                                        std::span<const double> popt, double r2);

// A thermal-lens fit over the samples it used: those at t ≥ 0.
numerics::FitStatistics fit_uncertainty(const ThermalLensFit& fit, std::span<const double> x, std::span<const double> y);

}  // namespace velorim::experimental
