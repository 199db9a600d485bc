#pragma once
// View limits of one axis from the data's limits, as matplotlib's autoscale picks them: a margin
// of the span on each side (of the span in decades on a log axis), none past a sticky edge, and a
// zero-width span widened first.
#include <utility>

#include "figure/scale.h"

namespace velorim::figure {

// Data limits of one axis: lo..hi over the finite values, minpos the smallest positive one.
struct AxisData {
    double lo;
    double hi;
    double minpos;
    bool sticky;
};

// Widens a zero-width interval: ±5 % of the value, ±0.05 at zero.
std::pair<double, double> nonsingular(double lo, double hi);
std::pair<double, double> autoscaled_limits(const AxisData& data, double margin, Scale scale);
// Fixed limits as a log axis can show them: a non-positive end becomes the smallest positive
// data value (or the autoscaled end without one).
std::pair<double, double> fixed_limits(double lo, double hi, const AxisData& data, double margin, Scale scale);

}  // namespace velorim::figure
