#pragma once
// The shape of a signal read from a coarse copy of it (which models the smart fit tries first),
// and the starting point of every catalogue model derived from simple statistics of the data.
#include "core/experimental/fitting/models.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace velorim::experimental {

struct SignalSignature {
    bool mono_inc = false;
    bool mono_dec = false;
    bool monotonic = false;
    int n_peaks = 0;
    int n_troughs = 0;
    bool single_peak = false;
    bool multi_peak = false;
    bool oscillatory = false;
    bool exp_like = false;
    bool symmetric = false;
    bool heavy_tail = false;
    bool sigmoid_like = false;
    bool all_positive = false;
    bool tl_like = false;
};

// Bin means of x and y over n_bins nearly equal runs of samples; short signals come back as they are.
std::pair<std::vector<double>, std::vector<double>> _coarse(std::span<const double> x, std::span<const double> y,
                                                           std::size_t n_bins = 48);

// Throws velorim::Error for fewer than two samples (the derivative of the coarse signal needs two).
SignalSignature _signature(std::span<const double> x, std::span<const double> y);

// Initial parameters of a catalogue model, in its argument order; {1, 1} for the full Shen model,
// which has its own multi-start fit. Throws velorim::Error for empty data.
std::vector<double> _p0_for(ModelId id, std::span<const double> x, std::span<const double> y);

// Indexes of the maxima of `values` whose prominence is at least `min_prominence` (a flat top
// counts once, at its middle sample).
std::vector<std::size_t> prominent_peaks(std::span<const double> values, double min_prominence);

}  // namespace velorim::experimental
