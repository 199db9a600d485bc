#include "numerics/r_squared.h"

namespace velorim::numerics {

double r_squared(std::span<const double> y, std::span<const double> model) {
    if (y.empty()) return 0.0;
    double mean = 0.0;
    for (const double v : y) mean += v;
    mean /= static_cast<double>(y.size());
    double ss_res = 0.0;
    double ss_tot = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double r = y[i] - model[i];
        const double t = y[i] - mean;
        ss_res += r * r;
        ss_tot += t * t;
    }
    return ss_tot > 0 ? 1.0 - ss_res / ss_tot : 0.0;
}

}  // namespace velorim::numerics
