/*
 * Interpolates linearly between sorted nodes, finding each query's segment by binary search and
 * holding the end values outside.
 */
#include "numerics/interpolation.h"

#include "base/error.h"

#include <algorithm>
#include <cmath>

namespace velorim::numerics {

std::vector<double> interp_linear(std::span<const double> x, std::span<const double> xp, std::span<const double> fp) {
    if (xp.empty() || xp.size() != fp.size()) throw Error("Nós de interpolação inválidos.");
    std::vector<double> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double v = x[i];
        // Tested first because not-a-number fails both end comparisons and would reach the search,
        // which needs v strictly between the end nodes.
        if (std::isnan(v)) {
            out[i] = v;
        } else if (v <= xp.front()) {
            out[i] = fp.front();
        } else if (v >= xp.back()) {
            out[i] = fp.back();
        } else {
            // First node above v, so xp[lo] <= v < xp[hi] and the width is not zero even among
            // repeated nodes.
            const auto hi = static_cast<std::size_t>(std::upper_bound(xp.begin(), xp.end(), v) - xp.begin());
            const std::size_t lo = hi - 1;
            const double t = (v - xp[lo]) / (xp[hi] - xp[lo]);
            out[i] = fp[lo] + t * (fp[hi] - fp[lo]);
        }
    }
    return out;
}

}  // namespace velorim::numerics
