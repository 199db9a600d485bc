#pragma once
// Nice-number tick locator and the scalar formatter: shared decimals, an additive offset when
// the values differ only far right of a big number, a power-of-ten factor when they are huge or
// tiny. Labels use U+2212 as the minus sign.
#include <string>
#include <vector>

namespace velorim::figure {

struct TickSet {
    std::vector<double> values;       // ticks inside the view
    std::vector<std::string> labels;  // one per value
    std::string offset_text;          // e.g. "1e−9", "+1e3", "1e−7+1e3"; empty when none
    std::vector<double> located;      // the locator's whole output, ticks beyond the view included
};

// Bin count for an axis of `length_pt` with labels of `label_size_pt`.
int tick_bins(double length_pt, double label_size_pt, bool x_axis);
// Multiples of a nice step covering [lo, hi], including one tick at or beyond each end.
std::vector<double> locate_ticks(double lo, double hi, int nbins);
// Labels for `visible` ticks; `all` (the locator's output) sets the decimals.
TickSet format_ticks(const std::vector<double>& visible, const std::vector<double>& all, double lo,
                     double hi);
// Locator + visibility + formatter for a view [lo, hi] (either order).
TickSet make_ticks(double lo, double hi, int nbins);
// Python's float floor division: the floor of the exact quotient, not of the rounded one.
double floor_div(double a, double b);
// Labels for fixed tick positions, formatted like the automatic ones.
std::string format_number(double v, int decimals);

}  // namespace velorim::figure
