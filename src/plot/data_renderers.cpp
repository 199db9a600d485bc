/*
 * Turns measured columns into 3D markers, an interpolated surface, arrows or streamlines on axes
 * the caller supplies. Markers and arrows take the rows directly, so their lengths are compared
 * first; the surface and the streamlines go through an interpolated square mesh, because they need
 * values on a regular grid. The methods change no engine state, and colours by speed use the
 * constants shared with the expression-based drawings.
 */
#include "plot/plot_engine.h"

#include "figure/art3d.h"
#include "figure/axes.h"
#include "figure/axes3d.h"
#include "figure/quiver.h"
#include "figure/streamplot.h"
#include "figure/surface3d.h"
#include "base/error.h"
#include "plot/field_style.h"
#include "plot/grid_values.h"
#include "plot/scattered_mesh.h"
#include "plot/surface_parts.h"

namespace velorim::plot {

namespace {

constexpr std::size_t kStreamMeshSide = 60;
constexpr std::size_t kSurfaceMeshSide = 80;
constexpr double kScatterAreaPt2 = 30.0;

// A span only views the caller's column, so the artist is handed its own vector instead.
std::vector<double> copy(std::span<const double> s) { return {s.begin(), s.end()}; }

}  // namespace

void PlotEngine::plot_scatter_3d(figure::Axes3D& ax, std::span<const double> x_data, std::span<const double> y_data,
                                 std::span<const double> z_data, const std::string& color, double alpha,
                                 const std::string& label) const {
    // Rows are matched by index, so a mismatch is refused before anything reaches the axes. Three
    // empty columns pass this test.
    if (y_data.size() != x_data.size() || z_data.size() != x_data.size())
        throw Error("As colunas x, y e z precisam ter o mesmo comprimento.");
    figure::ScatterProps props;
    props.color = color;
    props.size_pt2 = kScatterAreaPt2;
    props.alpha = alpha;
    props.depthshade = true;
    props.label = label;
    figure::scatter3d(ax, copy(x_data), copy(y_data), copy(z_data), props);
}

std::shared_ptr<figure::Surface3D> PlotEngine::plot_surface_3d_experimental(
    figure::Axes3D& ax, std::span<const double> x_data, std::span<const double> y_data,
    std::span<const double> z_data, const std::string& cmap_name, double alpha_surface, double alpha_floor,
    const std::string& style_3d) const {
    // Checked ahead of the interpolation, so an unknown name fails before that work is done and
    // leaves the axes untouched.
    require_colormap(cmap_name);
    auto mesh = interpolate_surface(x_data, y_data, z_data, kSurfaceMeshSide);
    // The range must be read before mesh.z is moved into the grid below.
    const auto [z_min, z_max] = finite_range(mesh.z);
    // The floor and the surface share this one object, so an equal z gets an equal colour in both.
    const auto norm = std::make_shared<figure::Normalize>(z_min, z_max);
    const figure::GridData grid{std::move(mesh.grid.x), std::move(mesh.grid.y), std::move(mesh.z)};
    if (style_3d == kStyleWigner) {
        draw_wigner_floor(ax, grid, z_min, cmap_name, norm, alpha_floor);
        ax.set_axis_off(true);
    }
    figure::SurfaceProps surface;
    surface.cmap = cmap_name;
    surface.norm = norm;
    surface.alpha = alpha_surface;
    surface.antialiased = true;
    surface.linewidth_pt = 0.0;
    // A stride of 1 uses the mesh at full resolution: 80 samples per side make 79 × 79 = 6,241
    // cells.
    surface.rstride = surface.cstride = 1;
    return figure::plot_surface(ax, grid, surface);
}

void PlotEngine::plot_vector_field_experimental(figure::Axes& ax, std::span<const double> x_data,
                                                std::span<const double> y_data, std::span<const double> u_data,
                                                std::span<const double> v_data, const std::string& label) const {
    if (y_data.size() != x_data.size() || u_data.size() != x_data.size() || v_data.size() != x_data.size())
        throw Error("As colunas x, y, u e v precisam ter o mesmo comprimento.");
    // The arrows are a local result, so their arrays can be moved into the artist, while the
    // positions belong to the caller and are copied.
    auto arrows = unit_arrows(u_data, v_data);
    figure::QuiverProps props;
    props.cmap = kFieldColormap;
    props.pivot = kArrowPivot;
    props.alpha = kArrowAlpha;
    props.label = label;
    figure::quiver(ax, copy(x_data), copy(y_data), std::move(arrows.du), std::move(arrows.dv),
                   std::move(arrows.colour), props);
}

void PlotEngine::plot_streamplot_experimental(figure::Axes& ax, std::span<const double> x_data,
                                              std::span<const double> y_data, std::span<const double> u_data,
                                              std::span<const double> v_data) const {
    const auto mesh = interpolate_field(x_data, y_data, u_data, v_data, kStreamMeshSide);
    figure::StreamplotProps props;
    props.density = kStreamDensity;
    props.linewidth_pt = kStreamLinewidth;
    props.cmap = kFieldColormap;
    figure::streamplot(ax, mesh.grid.x, mesh.grid.y, mesh.u, mesh.v, mesh.speed, props);
}

}  // namespace velorim::plot
