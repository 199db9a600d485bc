#pragma once
// Streamlines of a plane vector field sampled on an evenly spaced grid. The domain is divided
// into (30·density)² cells and every cell is crossed by at most one streamline; each line grows
// both ways from its seed with an adaptive second-order (Heun) step.
#include <span>
#include <vector>

#include "figure/marching_squares.h"

namespace velorim::figure {

struct StreamlineOptions {
    double density = 1.0;
    double min_length = 0.1;  // shorter lines are dropped, in fractions of the domain
    double max_length = 4.0;  // in fractions of the domain, each way
    double max_error = 0.003;
};

struct Streamline {
    std::vector<XY> points;    // in the order the field flows
    std::vector<double> values;  // the colour array interpolated at each point, when one is given
    XY arrow_at;               // halfway along the line
    XY arrow_direction;        // unit vector there, along the flow
};

// x has cols evenly spaced values, y has rows; u, v (and values, if not empty) are row-major
// rows × cols. A point where the field is zero or not finite stops the line there.
std::vector<Streamline> compute_streamlines(std::span<const double> x, std::span<const double> y,
                                            std::span<const double> u, std::span<const double> v,
                                            std::span<const double> values, const StreamlineOptions& options);

}  // namespace velorim::figure
