#pragma once
// Composite Simpson integration over unevenly spaced abscissas. With an odd number of intervals
// the last one is integrated from the parabola through the last three samples (Cartwright's
// correction), so the rule stays exact for polynomials of degree two with either parity.
#include <span>

namespace velorim::numerics {

// Fewer than two samples integrate to 0; two samples give the trapezoid. A pair of intervals
// whose widths differ by more than a factor 8 moves smoothly towards trapezoids, reached at a
// factor 64 (a repeated abscissa among them): the parabola through nearly coincident samples
// amplifies their noise without bound.
double simpson(std::span<const double> x, std::span<const double> y);

}  // namespace velorim::numerics
