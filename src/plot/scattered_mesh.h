#pragma once
// Measured columns brought onto regular meshes for drawing: z interpolated for a surface, (u, v)
// for streamlines, and the unit arrows of a measured field.
#include <cstddef>
#include <span>
#include <vector>

#include "plot/sampling.h"

namespace velorim::plot {

struct MeshSurface {
    SampleGrid grid;
    std::vector<double> z;  // row-major, rows = grid.y
};

struct MeshField {
    SampleGrid grid;
    std::vector<double> u, v, speed;
};

// side × side mesh over the data's x and y ranges; z linear over the Delaunay triangles, and the
// smallest measured z outside their hull. Throws velorim::Error when no triangle can be formed.
MeshSurface interpolate_surface(std::span<const double> x, std::span<const double> y, std::span<const double> z,
                                std::size_t side);
// The same for a field, with u = v = 0 outside the hull.
MeshField interpolate_field(std::span<const double> x, std::span<const double> y, std::span<const double> u,
                            std::span<const double> v, std::size_t side);

// Arrows of one length along (u, v); `colour` is the speed, with 1 where the speed is 0 (those
// arrows have zero length).
struct UnitArrows {
    std::vector<double> du, dv, colour;
};
UnitArrows unit_arrows(std::span<const double> u, std::span<const double> v);

}  // namespace velorim::plot
