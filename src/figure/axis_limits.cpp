#include "figure/axis_limits.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace velorim::figure {

namespace {

constexpr double kSingularRelative = 1e-15;
constexpr double kTinyMagnitude = 1e-280;  // below it a relative widening would stay degenerate
constexpr double kSingularExpand = 0.05;
constexpr double kNoDataLo = 0.0;
constexpr double kNoDataHi = 1.0;
constexpr double kNoPositiveLo = 1.0;  // a log axis with nothing to show spans one decade
constexpr double kNoPositiveHi = 10.0;
constexpr double kBase = 10.0;

// Powers of ten strictly below / above x, through ln(x)/ln(10) as matplotlib rounds it.
double decade_below(double x) {
    const double d = std::pow(kBase, std::floor(std::log(x) / std::log(kBase)));
    return d == x ? d / kBase : d;
}
double decade_above(double x) {
    const double d = std::pow(kBase, std::ceil(std::log(x) / std::log(kBase)));
    return d == x ? d * kBase : d;
}

std::pair<double, double> linear_limits(const AxisData& data, double margin) {
    if (!(data.lo <= data.hi)) return {kNoDataLo, kNoDataHi};
    auto [a, b] = nonsingular(data.lo, data.hi);
    if (data.sticky) return {a, b};
    const double d = (b - a) * margin;
    if (!std::isfinite(d)) return {a, b};
    return {a - d, b + d};
}

std::pair<double, double> log_limits(const AxisData& data, double margin) {
    double lo = kNoPositiveLo, hi = kNoPositiveHi;
    if (data.hi > 0.0 && std::isfinite(data.minpos)) {
        lo = data.lo > 0.0 ? data.lo : data.minpos;
        hi = data.hi;
        if (lo == hi) {
            lo = decade_below(lo);
            hi = decade_above(hi);
        }
    }
    if (data.sticky) return {lo, hi};
    const double a = std::log10(lo), b = std::log10(hi);
    const double d = (b - a) * margin;
    if (!std::isfinite(d)) return {lo, hi};
    return {std::pow(kBase, a - d), std::pow(kBase, b + d)};
}

}  // namespace

std::pair<double, double> nonsingular(double lo, double hi) {
    // Relative test: a span lost in rounding (three equal values through a fit, say) would give
    // ticks that differ only in their 16th digit.
    const double largest = std::max(std::abs(lo), std::abs(hi));
    if (hi - lo == 0.0 || std::abs(hi - lo) <= 1e-300 || std::abs(hi - lo) <= largest * kSingularRelative) {
        if (largest < kTinyMagnitude) return {-kSingularExpand, kSingularExpand};
        return {lo - kSingularExpand * std::abs(lo), hi + kSingularExpand * std::abs(hi)};
    }
    return {lo, hi};
}

std::pair<double, double> autoscaled_limits(const AxisData& data, double margin, Scale scale) {
    return scale == Scale::Log ? log_limits(data, margin) : linear_limits(data, margin);
}

std::pair<double, double> fixed_limits(double lo, double hi, const AxisData& data, double margin, Scale scale) {
    if (scale == Scale::Linear || (lo > 0.0 && hi > 0.0)) return {lo, hi};
    const auto [auto_lo, auto_hi] = log_limits(data, margin);
    const bool have_min = std::isfinite(data.minpos);
    // Keep the direction of a reversed view.
    const bool reversed = lo > hi;
    double a = reversed ? hi : lo, b = reversed ? lo : hi;
    if (a <= 0.0) a = have_min ? data.minpos : auto_lo;
    if (b <= 0.0) b = have_min ? data.minpos : auto_hi;
    if (!(a < b)) std::tie(a, b) = std::pair{auto_lo, auto_hi};
    return reversed ? std::pair{b, a} : std::pair{a, b};
}

}  // namespace velorim::figure
