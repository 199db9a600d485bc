#pragma once
// Cubic smoothing spline after Dierckx: starting from the least-squares cubic, interior knots are
// added where the residuals are largest until the residual sum of squares is at most the
// smoothing factor s; the spline with those knots whose residual sum equals s (within 0.1 %) and
// whose third derivative jumps least is then returned.
#include "numerics/bspline.h"

#include <optional>
#include <span>

namespace velorim::numerics {

struct SmoothingSpline {
    BSpline spline;
    double residual = 0.0;  // sum of squared residuals at the data
};

// x non-decreasing with x.front() < x.back(), at least four samples, every value finite.
// Empty when the spline cannot be built (bad input, singular system).
std::optional<SmoothingSpline> fit_smoothing_spline(std::span<const double> x, std::span<const double> y, double s);

}  // namespace velorim::numerics
