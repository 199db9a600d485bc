#pragma once
// What a deconvolution says about each of its peaks: centre, full width at half maximum, height
// and area, each with its standard error from the covariance of the joint fit (propagated to the
// derived figures through their first derivatives).
#include "core/experimental/raman/raman.h"
#include "numerics/fit_statistics.h"

#include <span>
#include <string>
#include <vector>

namespace velorim::experimental {

struct PeakFigure {
    double value = 0.0;
    double standard_error = 0.0;  // NaN where the fit leaves it indeterminate
};

struct PeakReport {
    PeakFigure centre, fwhm, height, area;
};

// `result` is raman_deconvolution(x, y, …, peak_type) of the same samples.
std::vector<PeakReport> deconvolution_peak_report(std::span<const double> x, std::span<const double> y,
                                                  const DeconvolutionResult& result, const std::string& peak_type);

// The statistics of the joint fit of every peak's parameters, and the peaks read from them.
numerics::FitStatistics deconvolution_statistics(std::span<const double> x, std::span<const double> y,
                                                 const DeconvolutionResult& result, const std::string& peak_type);
std::vector<PeakReport> deconvolution_peak_report(const DeconvolutionResult& result, const std::string& peak_type,
                                                  const numerics::FitStatistics& statistics);

}  // namespace velorim::experimental
