/*
 * Cuts a sampled grid down to chosen rows and columns, and draws the flat floor that goes under a
 * surface. The floor is built in two layers at one height: a plain plane spanning the grid's x and
 * y ranges, then the filled contours of the whole grid. Nothing is kept between calls.
 */
#include "plot/surface_parts.h"

#include "figure/axes3d.h"
#include "plot/sampling.h"

namespace velorim::plot {

namespace {

constexpr std::size_t kFloorPlaneSide = 20;
constexpr const char* kFloorPlaneColour = "whitesmoke";
constexpr double kFloorPlaneZorder = 1.0;
constexpr int kFloorContourLevels = 15;
constexpr double kFloorContourZorder = 2.0;

}  // namespace

figure::GridData subgrid(std::span<const double> x, std::span<const double> y, std::span<const double> z,
                         std::span<const std::size_t> rows, std::span<const std::size_t> cols) {
    figure::GridData out;
    // Values in z run row by row, one row per y, so the row length is the number of x values. With
    // 100 of them, row 2 and column 5 read z[205]. Each index must lie inside its axis.
    const std::size_t nc = x.size();
    for (std::size_t j : cols) out.x.push_back(x[j]);
    for (std::size_t i : rows) out.y.push_back(y[i]);
    out.z.reserve(rows.size() * cols.size());
    for (std::size_t i : rows)
        for (std::size_t j : cols) out.z.push_back(z[i * nc + j]);
    return out;
}

void draw_wigner_floor(figure::Axes3D& ax, const figure::GridData& grid, double floor, const std::string& cmap_name,
                       const figure::SharedNormalize& norm, double alpha_floor) {
    figure::GridData plane;
    plane.x = linspace(grid.x.front(), grid.x.back(), kFloorPlaneSide);
    plane.y = linspace(grid.y.front(), grid.y.back(), kFloorPlaneSide);
    plane.z.assign(kFloorPlaneSide * kFloorPlaneSide, floor);
    figure::SurfaceProps plane_props;
    plane_props.color = kFloorPlaneColour;
    plane_props.rstride = plane_props.cstride = 1;
    plane_props.alpha = alpha_floor;
    plane_props.zorder = kFloorPlaneZorder;
    figure::plot_surface(ax, plane, plane_props);

    figure::FlatContourProps contour_props;
    contour_props.n_levels = kFloorContourLevels;
    contour_props.cmap = cmap_name;
    contour_props.norm = norm;
    contour_props.alpha = alpha_floor;
    // Plane and contours share one height, so the z-order, 2 against 1, is what ranks the contours
    // above.
    contour_props.zorder = kFloorContourZorder;
    figure::contourf_on_plane(ax, grid, floor, contour_props);
}

}  // namespace velorim::plot
