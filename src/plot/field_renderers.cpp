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

figure::GridData PlotEngine::evaluate_map(const std::string& expression, double xmin, double xmax, double ymin,
                                          double ymax, int res, const expr::ParameterMap& params,
                                          const std::string& cmap_name) const {
    require_colormap(cmap_name);
    require_finite_window(xmin, xmax, "x");
    require_finite_window(ymin, ymax, "y");
    const auto grid = make_grid(xmin, xmax, ymin, ymax, grid_side(res));
    return {grid.x, grid.y, drawable_surface(evaluate_grid(expression, grid, params))};
}

std::shared_ptr<figure::ImageArtist> PlotEngine::plot_map_2d(figure::Axes& ax, const std::string& expression,
                                                             double xmin, double xmax, double ymin, double ymax,
                                                             int res, const expr::ParameterMap& params,
                                                             const std::string& cmap_name) const {
    auto map = evaluate_map(expression, xmin, xmax, ymin, ymax, res, params, cmap_name);
    figure::ImageProps props;
    props.cmap = cmap_name;
    auto image = figure::imshow(ax, std::move(map.z), map.rows(), map.cols(), xmin, xmax, ymin, ymax, props);
    _draw_textbox(ax, params);
    return image;
}

std::shared_ptr<figure::ContourSet> PlotEngine::plot_contour(figure::Axes& ax, const std::string& expression,
                                                             double xmin, double xmax, double ymin, double ymax,
                                                             int res, const expr::ParameterMap& params,
                                                             const std::string& cmap_name) const {
    const auto map = evaluate_map(expression, xmin, xmax, ymin, ymax, res, params, cmap_name);
    figure::ContourProps props;
    props.n_levels = kContourLevels;
    props.cmap = cmap_name;
    auto set = figure::contour(ax, map, props);
    set->clabel(kContourLabelPt, true);
    _draw_textbox(ax, params);
    return set;
}

std::shared_ptr<figure::FilledContourSet> PlotEngine::plot_contourf(figure::Axes& ax, const std::string& expression,
                                                                    double xmin, double xmax, double ymin,
                                                                    double ymax, int res,
                                                                    const expr::ParameterMap& params,
                                                                    const std::string& cmap_name) const {
    const auto map = evaluate_map(expression, xmin, xmax, ymin, ymax, res, params, cmap_name);
    figure::ContourfProps props;
    props.n_levels = kContourfLevels;
    props.cmap = cmap_name;
    auto set = figure::contourf(ax, map, props);
    _draw_textbox(ax, params);
    return set;
}

void PlotEngine::plot_vector_field(figure::Axes& ax, const std::string& expr_u, const std::string& expr_v,
                                   double xmin, double xmax, double ymin, double ymax, int res,
                                   const expr::ParameterMap& params) const {
    require_finite_window(xmin, xmax, "x");
    require_finite_window(ymin, ymax, "y");
    auto grid = make_grid(xmin, xmax, ymin, ymax, grid_side(res));
    const auto u = evaluate_grid(expr_u, grid, params);
    const auto v = evaluate_grid(expr_v, grid, params);
    auto arrows = unit_arrows(u, v);
    figure::QuiverProps props;
    props.cmap = kFieldColormap;
    props.pivot = kArrowPivot;
    props.alpha = kArrowAlpha;
    figure::quiver(ax, std::move(grid.xx), std::move(grid.yy), std::move(arrows.du), std::move(arrows.dv),
                   std::move(arrows.colour), props);
    _draw_textbox(ax, params);
}

void PlotEngine::plot_streamplot(figure::Axes& ax, const std::string& expr_u, const std::string& expr_v,
                                 double xmin, double xmax, double ymin, double ymax, int res,
                                 const expr::ParameterMap& params) const {
    require_finite_window(xmin, xmax, "x");
    require_finite_window(ymin, ymax, "y");
    const auto grid = make_grid(xmin, xmax, ymin, ymax, grid_side(res));
    const auto u = evaluate_grid(expr_u, grid, params);
    const auto v = evaluate_grid(expr_v, grid, params);
    figure::StreamplotProps props;
    props.density = kStreamDensity;
    props.linewidth_pt = kStreamLinewidth;
    props.cmap = kFieldColormap;
    figure::streamplot(ax, grid.x, grid.y, u, v, speeds(u, v), props);
    _draw_textbox(ax, params);
}

}  // namespace velorim::plot
