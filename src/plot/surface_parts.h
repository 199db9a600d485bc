#pragma once
// Pieces shared by the expression surface and the surface interpolated from columns.
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "figure/colormap.h"
#include "figure/scalar_mappable.h"
#include "figure/surface3d.h"

namespace velorim::figure {
class Axes3D;
}

namespace velorim::plot {

// The grid restricted to the given rows and columns (ascending indexes).
figure::GridData subgrid(std::span<const double> x, std::span<const double> y, std::span<const double> z,
                         std::span<const std::size_t> rows, std::span<const std::size_t> cols);

// The pale floor of the Wigner look at height `floor` (a 20 × 20 plane over the x and y
// ranges), with the filled contours of the grid laid on it in the shared colour scale.
void draw_wigner_floor(figure::Axes3D& ax, const figure::GridData& grid, double floor, const std::string& cmap_name,
                       const figure::SharedNormalize& norm, double alpha_floor);

inline constexpr const char* kStyleWigner = "Estética Wigner";
inline constexpr const char* kStyleInvisible = "Invisível";

}  // namespace velorim::plot
