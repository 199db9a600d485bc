#include "numerics/r_squared.h"

#include <algorithm>
#include <cmath>

namespace velorim::numerics {

namespace {

// y − model and model − y differ only in sign, so both routes square the same numbers. Both sums
// are taken in units of the data's largest deviation from its mean, so that values of 1e-200 do
// not underflow to a zero SS_tot nor values of 1e160 overflow to an infinite one.
template <class Residual>
double r_squared_with(std::span<const double> y, Residual residual) {
    if (y.empty()) return 0.0;
    double largest = 0.0;
    for (const double v : y) largest = std::max(largest, std::abs(v));
    if (!(largest > 0.0)) return largest == 0.0 ? 0.0 : std::nan("");
    double mean = 0.0;
    for (const double v : y) mean += v / largest;
    mean = largest * (mean / static_cast<double>(y.size()));
    double unit = 0.0;
    for (const double v : y) unit = std::max(unit, std::abs(v - mean));
    if (!(unit > 0.0)) return std::isnan(unit) ? std::nan("") : 0.0;
    double ss_res = 0.0;
    double ss_tot = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double r = residual(i) / unit;
        const double t = (y[i] - mean) / unit;
        ss_res += r * r;
        ss_tot += t * t;
    }
    return ss_tot > 0 ? 1.0 - ss_res / ss_tot : 0.0;
}

}  // namespace

double r_squared(std::span<const double> y, std::span<const double> model) {
    return r_squared_with(y, [&](std::size_t i) { return y[i] - model[i]; });
}

double r_squared_of_residuals(std::span<const double> y, std::span<const double> residuals) {
    return r_squared_with(y, [&](std::size_t i) { return residuals[i]; });
}

}  // namespace velorim::numerics
