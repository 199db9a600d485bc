#pragma once
// The experimental processing chain shared by the window's drawing and velorim-cli: x-range clip,
// normalisation, baseline removal and smoothing, in that order, then the derived curves asked for.
#include "core/experimental/signal/baseline.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velorim::experimental {

struct SignalChainSettings {
    std::optional<std::pair<double, double>> clip;   // xmin, xmax, both kept
    std::string normalization = "Nenhuma";           // the panel's choice text
    std::optional<std::string> baseline_method;      // absent: no baseline removal
    double baseline_lambda = kDefaultAlsLambda;
    std::optional<long> smoothing_window;            // absent: no smoothing
    bool derivative = false;
    bool running_integral = false;
    bool area = false;
};

struct ProcessedSignal {
    std::vector<double> x;
    std::vector<double> y;
    // Why the baseline was skipped: a baseline that fails leaves the signal as it was.
    std::optional<std::string> baseline_error;
    std::optional<std::vector<double>> derivative;        // dy/dx at every x
    std::optional<std::vector<double>> running_integral;  // 0 at the first x
    std::optional<double> area;                           // Simpson over the processed signal
};

// x ascending, as get_data_xy delivers it. Smoothing errors propagate; so do the derived
// curves' (a derivative needs two samples).
ProcessedSignal process_signal(std::vector<double> x, std::vector<double> y, const SignalChainSettings& settings);

}  // namespace velorim::experimental
