#pragma once
// Peak detection on a sampled series: local maxima (a flat top counts once, at its middle),
// optionally filtered by height, by a minimum distance between kept peaks and by prominence.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace velorim::numerics {

struct PeakCriteria {
    std::optional<double> min_height;      // keep peaks whose value is at least this
    std::size_t min_distance = 1;          // kept peaks lie at least this many samples apart
    std::optional<double> min_prominence;  // keep peaks at least this prominent
};

// Indexes of the samples, neither first nor last, higher than their neighbours; a plateau of
// equal samples higher than both sides counts once, at its middle index rounded down.
std::vector<std::size_t> local_maxima(std::span<const double> y);

// Height of each peak above the higher of the lowest points reached on either side before a
// higher sample or the end of the series.
std::vector<double> peak_prominences(std::span<const double> y, std::span<const std::size_t> peaks);

// Peaks in ascending index order. Filters apply in this order: height, distance, prominence.
// The distance rule visits peaks from the highest down and drops any lying closer than
// min_distance samples to a peak already kept.
std::vector<std::size_t> find_peaks(std::span<const double> y, const PeakCriteria& criteria = {});

}  // namespace velorim::numerics
