#pragma once
// Everything a report of one finished fit is made of: the model and the search that chose it,
// its parameters with their statistics, the models the search tried, a deconvolution's peaks,
// and the samples it was fitted to with the model's value at each. Made once when the fit ends,
// off the UI thread.
#include "core/experimental/fitting/fitting.h"
#include "core/experimental/fitting/thermal_lens.h"
#include "core/experimental/raman/peak_report.h"
#include "core/experimental/raman/raman.h"
#include "numerics/fit_statistics.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velorim::experimental {

struct FitRecord {
    std::string model;              // the model drawn
    std::string search;             // the search that chose it; empty for a fit of one model
    std::vector<std::string> labels;
    std::vector<double> popt;
    double r2 = 0.0;
    numerics::FitStatistics statistics;
    std::vector<TriedModel> tried;  // in trial order
    std::optional<std::size_t> winner;  // the search's choice among `tried`
    std::vector<PeakReport> peaks;
    std::vector<double> x, y;
    std::vector<double> fitted;     // the model at each x; NaN where the fit left the sample out
};

// A catalogue fit or a search's winner (the search named by `search`, empty for one model), with
// the models the search tried.
FitRecord catalogue_record(const FitResult& fit, std::span<const double> x, std::span<const double> y,
                           const std::string& search = {});

// A robust or full thermal-lens fit: statistics and residuals over the samples at t ≥ 0 it used.
FitRecord thermal_lens_record(const ThermalLensFit& fit, std::span<const double> x, std::span<const double> y);

// `result` is raman_deconvolution(x, y, …, peak_type) of the same samples.
FitRecord deconvolution_record(const DeconvolutionResult& result, std::span<const double> x, std::span<const double> y,
                               const std::string& peak_type);

}  // namespace velorim::experimental
