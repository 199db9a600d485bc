#pragma once
// How evaluated grids become drawable: samples the evaluator cannot give as a finite real number
// (NaN from sqrt or log outside their domain, ±inf from a division by zero) are gaps, so they
// neither colour anything nor stretch a colour scale or a z axis.
#include <cstddef>
#include <span>
#include <vector>

namespace velorim::plot {

// The side of a sample grid for a resolution: at least 2, so a grid always has cells.
std::size_t grid_side(int res);

// The grid with every non-finite sample made NaN. Throws velorim::Error when no sample is
// finite, since such a grid has nothing to draw and no range to scale.
std::vector<double> drawable_surface(std::vector<double> z);

// sqrt(u² + v²) per sample.
std::vector<double> speeds(std::span<const double> u, std::span<const double> v);

}  // namespace velorim::plot
