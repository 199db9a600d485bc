/*
 * Resamples a broken line and extends it past both ends. The outermost segments of non-zero width
 * are found once, then each query picks a segment and one formula serves inside and outside alike.
 */
#include "numerics/linear_extrapolation.h"

#include "base/error.h"

#include <algorithm>
#include <cmath>

namespace velorim::numerics {

std::vector<double> interpolate_linear_extended(std::span<const double> xs, std::span<const double> ys,
                                                std::span<const double> at) {
    const std::size_t n = xs.size();
    if (ys.size() != n) throw Error("Interpolação: x e y têm comprimentos diferentes.");
    // Outermost segments of non-zero width; they carry the extrapolation.
    std::size_t first = 0;
    while (first + 1 < n && !(xs[first + 1] > xs[first])) ++first;
    // An empty series must not wrap n − 1; it is refused by the check below. For xs = 1, 1, 2, 5,
    // 5 the scans end at first = 1 and last = 3, leaving segments 1 to 2 and 2 to 5 at the ends.
    std::size_t last = n == 0 ? 0 : n - 1;
    while (last > 0 && !(xs[last] > xs[last - 1])) --last;
    if (n < 2 || first + 1 >= n || last == 0)
        throw Error("Interpolação: são necessários ao menos dois valores distintos de x.");
    const std::size_t lo_seg = first;      // segment [lo_seg, lo_seg + 1]
    const std::size_t hi_seg = last - 1;   // segment [hi_seg, hi_seg + 1]

    std::vector<double> out(at.size());
    for (std::size_t i = 0; i < at.size(); ++i) {
        const double t = at[i];
        if (std::isnan(t)) {
            out[i] = t;
            continue;
        }
        std::size_t j;
        if (t < xs[lo_seg + 1]) {
            j = lo_seg;
        } else if (t >= xs[hi_seg]) {
            j = hi_seg;
        } else {
            // xs[j] <= t < xs[j + 1], so the segment found has non-zero width.
            const auto above = std::upper_bound(xs.begin() + static_cast<std::ptrdiff_t>(lo_seg + 1),
                                                xs.begin() + static_cast<std::ptrdiff_t>(hi_seg + 1), t);
            j = static_cast<std::size_t>(above - xs.begin()) - 1;
        }
        const double x0 = xs[j], x1 = xs[j + 1];
        // Outside the samples w falls below 0 or rises above 1, which continues the segment: with
        // x0 = 1, x1 = 2 and t = 0, w = −1.
        const double w = (t - x0) / (x1 - x0);
        out[i] = ys[j] + w * (ys[j + 1] - ys[j]);
    }
    return out;
}

}  // namespace velorim::numerics
