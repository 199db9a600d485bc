#include "numerics/r_squared.h"

namespace velorim::numerics {

namespace {

// y − model and model − y differ only in sign, so both routes square the same numbers.
template <class Residual>
double r_squared_with(std::span<const double> y, Residual residual) {
    if (y.empty()) return 0.0;
    double mean = 0.0;
    for (const double v : y) mean += v;
    mean /= static_cast<double>(y.size());
    double ss_res = 0.0;
    double ss_tot = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double r = residual(i);
        const double t = y[i] - mean;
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
