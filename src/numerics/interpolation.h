#pragma once
// Piecewise-linear interpolation through nodes sorted by abscissa; outside the nodes the end
// values hold.
#include <span>
#include <vector>

namespace velorim::numerics {

// `xp` ascending, same length as `fp`, at least one node.
std::vector<double> interp_linear(std::span<const double> x, std::span<const double> xp, std::span<const double> fp);

}  // namespace velorim::numerics
