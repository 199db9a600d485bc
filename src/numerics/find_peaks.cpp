/*
 * Finds peaks in a sampled series and thins them by optional criteria. The candidates from
 * local_maxima pass through the height, distance and prominence filters as a shrinking list of
 * sample indexes that stays ascending, which the distance step relies on. Prominence is measured
 * on the whole series, so the earlier filters decide which peaks are measured but not the values
 * found.
 */
#include "numerics/find_peaks.h"

#include <algorithm>
#include <numeric>

namespace velorim::numerics {

std::vector<std::size_t> local_maxima(std::span<const double> y) {
    std::vector<std::size_t> peaks;
    const std::size_t n = y.size();
    if (n < 3) return peaks;
    std::size_t i = 1;
    while (i + 1 < n) {
        if (y[i - 1] < y[i]) {
            // Walks over equal samples to the first different one or the last sample: for 0 2 2 2
            // 1, i = 1 gives ahead = 4 and the peak (1 + 4 − 1) / 2 = 2.
            std::size_t ahead = i + 1;
            while (ahead + 1 < n && y[ahead] == y[i]) ++ahead;
            if (y[ahead] < y[i]) {
                peaks.push_back((i + ahead - 1) / 2);
                i = ahead;
                continue;
            }
            // A plateau running into a rise or into the end is no peak; resume after it.
            i = ahead;
            continue;
        }
        ++i;
    }
    return peaks;
}

std::vector<double> peak_prominences(std::span<const double> y, std::span<const std::size_t> peaks) {
    std::vector<double> prominences;
    prominences.reserve(peaks.size());
    const std::size_t n = y.size();
    for (const std::size_t peak : peaks) {
        const double top = y[peak];
        double left_min = top;
        // Counts down from the peak itself without wrapping below zero. Equal samples do not stop
        // the walk. In 0 3 1 2 0 the peak at index 3 reaches 1 on the left and 0 on the right, so
        // its prominence is 2 − 1 = 1.
        for (std::size_t i = peak + 1; i-- > 0;) {
            if (y[i] > top) break;
            left_min = std::min(left_min, y[i]);
        }
        double right_min = top;
        for (std::size_t i = peak; i < n; ++i) {
            if (y[i] > top) break;
            right_min = std::min(right_min, y[i]);
        }
        prominences.push_back(top - std::max(left_min, right_min));
    }
    return prominences;
}

namespace {

std::vector<std::size_t> keep_apart(std::span<const double> y, const std::vector<std::size_t>& peaks,
                                    std::size_t min_distance) {
    const std::size_t count = peaks.size();
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Highest first; among equal heights the later peak first.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return y[peaks[a]] < y[peaks[b]]; });
    std::vector<bool> keep(count, true);
    for (std::size_t r = count; r-- > 0;) {
        const std::size_t j = order[r];
        if (!keep[j]) continue;
        // With heights 3, 2, 1 at 10, 14, 18 and a distance of 5, the peak at 10 drops 14, and 18
        // stays because a dropped peak removes nothing.
        for (std::size_t k = j; k-- > 0 && peaks[j] - peaks[k] < min_distance;) keep[k] = false;
        for (std::size_t k = j + 1; k < count && peaks[k] - peaks[j] < min_distance; ++k) keep[k] = false;
    }
    std::vector<std::size_t> kept;
    for (std::size_t j = 0; j < count; ++j)
        if (keep[j]) kept.push_back(peaks[j]);
    return kept;
}

}  // namespace

std::vector<std::size_t> find_peaks(std::span<const double> y, const PeakCriteria& criteria) {
    std::vector<std::size_t> peaks = local_maxima(y);
    if (criteria.min_height) {
        const double h = *criteria.min_height;
        std::erase_if(peaks, [&](std::size_t i) { return !(y[i] >= h); });
    }
    if (criteria.min_distance > 1 && peaks.size() > 1) peaks = keep_apart(y, peaks, criteria.min_distance);
    if (criteria.min_prominence) {
        const std::vector<double> prom = peak_prominences(y, peaks);
        std::vector<std::size_t> kept;
        for (std::size_t j = 0; j < peaks.size(); ++j)
            if (prom[j] >= *criteria.min_prominence) kept.push_back(peaks[j]);
        peaks = std::move(kept);
    }
    return peaks;
}

}  // namespace velorim::numerics
