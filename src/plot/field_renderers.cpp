/*
 * Draws typed functions of x and y as images, contour lines, filled bands, arrows and streamlines.
 * Each plot method chains a sampling half, which checks its input and evaluates without an axes,
 * to a drawing half, which adds the artist and then the BOX text. The scalar drawings share
 * sample_map and the vector ones share sample_field, so an error during sampling leaves the axes
 * as they were. The samples are plain values and can be computed ahead of the drawing.
 */
#include "plot/plot_engine.h"

#include "figure/axes.h"
#include "figure/contour.h"
#include "figure/contourf.h"
#include "figure/image.h"
#include "figure/quiver.h"
#include "figure/streamplot.h"
#include "plot/field_style.h"
#include "plot/grid_values.h"
#include "plot/scattered_mesh.h"

namespace velorim::plot {

namespace {

constexpr int kContourLevels = 20;
constexpr double kContourLabelPt = 9.0;
constexpr int kContourfLevels = 50;

}  // namespace

namespace {

// Copies the two axis vectors and the values, since the callers hold the map by const reference
// and must leave it usable for another drawing.
figure::GridData as_grid_data(const GridSamples& map) { return {map.grid.x, map.grid.y, map.z}; }

}  // namespace

// The cheap checks on the colour map and the window run first, so a bad argument is reported
// before any grid is allocated or any expression parsed.
GridSamples PlotEngine::sample_map(const std::string& expression, double xmin, double xmax, double ymin,
                                   double ymax, int res, const expr::ParameterMap& params,
                                   const std::string& cmap_name) const {
    require_colormap(cmap_name);
    require_finite_window(xmin, xmax, "x");
    require_finite_window(ymin, ymax, "y");
    // The side is clamped before the grid is built: a res of 1 becomes 2 and gives 4 samples,
    // while 100 gives 10,000.
    auto grid = make_grid(xmin, xmax, ymin, ymax, grid_side(res));
    // Infinities become NaN here, so the drawing halves receive finite values and NaN gaps only. A
    // grid without a single finite value ends here with NothingToDraw.
    auto z = drawable_surface(evaluate_grid(expression, grid, params));
    // The grid is moved only now because evaluate_grid had to read its coordinates.
    return {std::move(grid), std::move(z)};
}

std::shared_ptr<figure::ImageArtist> PlotEngine::plot_map_2d(figure::Axes& ax, const std::string& expression,
                                                             double xmin, double xmax, double ymin, double ymax,
                                                             int res, const expr::ParameterMap& params,
                                                             const std::string& cmap_name) const {
    return draw_map_2d(ax, sample_map(expression, xmin, xmax, ymin, ymax, res, params, cmap_name), params,
                       cmap_name);
}

// Takes the map by value so that the z array can be moved into the image. A temporary from
// sample_map is passed on without copying its samples, and a caller that passes a named map keeps
// its own.
std::shared_ptr<figure::ImageArtist> PlotEngine::draw_map_2d(figure::Axes& ax, GridSamples map,
                                                             const expr::ParameterMap& params,
                                                             const std::string& cmap_name) const {
    figure::ImageProps props;
    props.cmap = cmap_name;
    // Refers to map.grid alone, which stays intact when map.z is moved out in the same call, so
    // the order in which the arguments are evaluated does not matter.
    const auto& g = map.grid;
    // The limits are the first and last sample coordinates. Both axis vectors must be non-empty
    // for front() and back(), which the minimum side of 2 ensures for maps made by sample_map.
    auto image = figure::imshow(ax, std::move(map.z), g.rows(), g.cols(), g.x.front(), g.x.back(), g.y.front(),
                                g.y.back(), props);
    _draw_textbox(ax, params);
    return image;
}

std::shared_ptr<figure::ContourSet> PlotEngine::plot_contour(figure::Axes& ax, const std::string& expression,
                                                             double xmin, double xmax, double ymin, double ymax,
                                                             int res, const expr::ParameterMap& params,
                                                             const std::string& cmap_name) const {
    return draw_contour(ax, sample_map(expression, xmin, xmax, ymin, ymax, res, params, cmap_name), params,
                        cmap_name);
}

std::shared_ptr<figure::ContourSet> PlotEngine::draw_contour(figure::Axes& ax, const GridSamples& map,
                                                             const expr::ParameterMap& params,
                                                             const std::string& cmap_name) const {
    figure::ContourProps props;
    props.n_levels = kContourLevels;
    props.cmap = cmap_name;
    auto set = figure::contour(ax, as_grid_data(map), props);
    // The labels belong to the lines of this set, so they can be added only after the contour call
    // has created it.
    set->clabel(kContourLabelPt, true);
    _draw_textbox(ax, params);
    return set;
}

std::shared_ptr<figure::FilledContourSet> PlotEngine::plot_contourf(figure::Axes& ax, const std::string& expression,
                                                                    double xmin, double xmax, double ymin,
                                                                    double ymax, int res,
                                                                    const expr::ParameterMap& params,
                                                                    const std::string& cmap_name) const {
    return draw_contourf(ax, sample_map(expression, xmin, xmax, ymin, ymax, res, params, cmap_name), params,
                         cmap_name);
}

std::shared_ptr<figure::FilledContourSet> PlotEngine::draw_contourf(figure::Axes& ax, const GridSamples& map,
                                                                    const expr::ParameterMap& params,
                                                                    const std::string& cmap_name) const {
    figure::ContourfProps props;
    // Uses more levels than the line contours, 50 against 20, because neighbouring bands carry no
    // labels and should blend into a gradual change of colour.
    props.n_levels = kContourfLevels;
    props.cmap = cmap_name;
    auto set = figure::contourf(ax, as_grid_data(map), props);
    _draw_textbox(ax, params);
    return set;
}

// Takes no colour map name, since fields are drawn in the fixed kFieldColormap. Unlike sample_map
// it does not pass its values through drawable_surface: non-finite components stay in u and v, and
// a field without finite values does not throw NothingToDraw here.
FieldSamples PlotEngine::sample_field(const std::string& expr_u, const std::string& expr_v, double xmin,
                                      double xmax, double ymin, double ymax, int res,
                                      const expr::ParameterMap& params) const {
    require_finite_window(xmin, xmax, "x");
    require_finite_window(ymin, ymax, "y");
    auto grid = make_grid(xmin, xmax, ymin, ymax, grid_side(res));
    // Both components are evaluated over the same grid, so index i means the same point in u and
    // v. With "1" for u and "0" for v, each constant is spread over the whole grid and the field
    // points along x everywhere.
    auto u = evaluate_grid(expr_u, grid, params);
    auto v = evaluate_grid(expr_v, grid, params);
    return {std::move(grid), std::move(u), std::move(v)};
}

void PlotEngine::plot_vector_field(figure::Axes& ax, const std::string& expr_u, const std::string& expr_v,
                                   double xmin, double xmax, double ymin, double ymax, int res,
                                   const expr::ParameterMap& params) const {
    draw_vector_field(ax, sample_field(expr_u, expr_v, xmin, xmax, ymin, ymax, res, params), params);
}

void PlotEngine::draw_vector_field(figure::Axes& ax, const FieldSamples& field,
                                   const expr::ParameterMap& params) const {
    auto arrows = unit_arrows(field.u, field.v);
    figure::QuiverProps props;
    props.cmap = kFieldColormap;
    props.pivot = kArrowPivot;
    props.alpha = kArrowAlpha;
    // Quiver gets the full coordinate arrays, one x and one y per arrow, so a 20 × 20 grid yields
    // 400 positions to match the 400 directions. The field is const, so its coordinates are not
    // moved, unlike the local arrows.
    figure::quiver(ax, field.grid.xx, field.grid.yy, std::move(arrows.du), std::move(arrows.dv),
                   std::move(arrows.colour), props);
    _draw_textbox(ax, params);
}

void PlotEngine::plot_streamplot(figure::Axes& ax, const std::string& expr_u, const std::string& expr_v,
                                 double xmin, double xmax, double ymin, double ymax, int res,
                                 const expr::ParameterMap& params) const {
    draw_streamplot(ax, sample_field(expr_u, expr_v, xmin, xmax, ymin, ymax, res, params), params);
}

void PlotEngine::draw_streamplot(figure::Axes& ax, const FieldSamples& field,
                                 const expr::ParameterMap& params) const {
    figure::StreamplotProps props;
    props.density = kStreamDensity;
    props.linewidth_pt = kStreamLinewidth;
    props.cmap = kFieldColormap;
    // Streamlines need the axis vectors rather than the full coordinate arrays. The speeds are
    // computed from the same u and v, so the colour values line up with the field sample by
    // sample.
    figure::streamplot(ax, field.grid.x, field.grid.y, field.u, field.v, speeds(field.u, field.v), props);
    _draw_textbox(ax, params);
}

}  // namespace velorim::plot
