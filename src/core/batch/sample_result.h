#pragma once
// One sample of a batch: its signal and, once fitted, the fit and its derived quantities.
#include "core/experimental/fitting/models.h"
#include "core/experimental/fitting/thermal_lens.h"
#include "numerics/fit_statistics.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velorim::batch {

using experimental::DerivedMap;
using experimental::DerivedValue;

struct SampleResult {
    std::string label;
    std::vector<double> x;  // ascending
    std::vector<double> y;
    std::optional<std::string> color;  // the overlay stores the colour it drew the sample in

    // The latest fit; all absent (derived empty) when the sample has none.
    std::optional<std::string> model;
    std::optional<std::vector<double>> popt;
    std::optional<std::vector<std::string>> plabels;
    std::optional<double> r2;
    std::optional<experimental::ModelFunction> func;
    DerivedMap derived;
    std::optional<numerics::FitStatistics> statistics;  // the fit's errors over the samples it used
    std::optional<std::string> error;  // why the latest fit of this sample failed

    // Written by fit_all: the data the run started from and, when cycles were averaged, the
    // averaged decay's deviation, cycle count and period (x and y then hold the decay).
    std::vector<double> x_raw, y_raw;
    bool averaged = false;
    std::vector<double> y_std;
    std::size_t n_cycles = 0;
    double period = 0.0;

    bool has_fit() const { return popt.has_value(); }
};

}  // namespace velorim::batch
