/*
 * Splits the major step of a linear axis into four or five equal parts, steps through the view and
 * drops positions that fall on a major tick. The step is taken from the first two located majors
 * alone, so the majors must ascend evenly for the result to fit them all. Kept positions go into
 * located, while values and labels grow together and hold just those inside the view.
 */
#include "figure/minor_ticks.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velorim::figure {

namespace {

constexpr std::array<double, 4> kFiveDivisionSteps = {1.0, 2.5, 5.0, 10.0};
constexpr int kFiveDivisions = 5;
constexpr int kFourDivisions = 4;
constexpr double kStepRelTol = 1e-5;
constexpr double kStepAbsTol = 1e-8;
constexpr double kOverlapSlop = 1e-5;  // of the view's span: a minor tick this close to a major one goes
constexpr double kVisibleSlop = 1e-10;
constexpr std::size_t kMaxMinorTicks = 10000;

// The mantissa is the step scaled into 1 to 10: a step of 0.25 gives 2.5 and five parts, a step of
// 2 gives four. The entry 10 catches a power of ten whose logarithm rounds to just under a whole
// number.
int divisions(double major_step) {
    const double mantissa = std::pow(10.0, std::log10(major_step) - std::floor(std::log10(major_step)));
    const bool five = std::any_of(kFiveDivisionSteps.begin(), kFiveDivisionSteps.end(), [&](double s) {
        return std::abs(mantissa - s) <= kStepAbsTol + kStepRelTol * s;
    });
    return five ? kFiveDivisions : kFourDivisions;
}

}  // namespace

TickSet linear_minor_ticks(const std::vector<double>& located, double lo, double hi) {
    if (lo > hi) std::swap(lo, hi);
    TickSet out;
    if (located.size() < 2) return out;
    const double major_step = located[1] - located[0];
    // The negated comparison rejects a NaN step as well.
    if (!(major_step > 0.0) || !std::isfinite(major_step)) return out;
    const double step = major_step / divisions(major_step);
    const double t0 = located.front();
    // Both ends are offsets from t0. With majors 0, 2, 4 and a view of 0.6 to 3.2, step is 0.5,
    // first 1.0 and stop 3.5, giving 1, 1.5, 2, 2.5 and 3, of which 2 is dropped as a major.
    const double first = (floor_div(lo - t0, step) + 1.0) * step;
    const double stop = (floor_div(hi - t0, step) + 1.0) * step;
    // numpy's arange: the increment is what adding one step to the start actually gave.
    const double delta = (first + step) - first;
    const double count = std::ceil((stop - first) / step);
    const double overlap = kOverlapSlop * (hi - lo);
    const double slop = kVisibleSlop * (hi - lo);
    for (double i = 0; i < count && out.located.size() < kMaxMinorTicks; i += 1.0) {
        const double t = first + i * delta + t0;
        const bool on_major = std::any_of(located.begin(), located.end(),
                                          [&](double m) { return std::abs(m - t) <= overlap; });
        if (on_major) continue;
        out.located.push_back(t);
        if (t >= lo - slop && t <= hi + slop) {
            out.values.push_back(t);
            out.labels.emplace_back();
        }
    }
    return out;
}

}  // namespace velorim::figure
