/*
 * Builds the two stacked axes of a fit, computes the differences y − f(x) and draws them in the
 * lower one. A cleared figure gets its pair from add_fit_and_residual_axes, while last_fit_axes
 * finds an existing pair again from the order of the figure's axes. The two meet in the y label:
 * drawing and styling both write kResidualLabel, and the lookup depends on it.
 */
#include "plot/residual_panel.h"

#include "figure/axes.h"
#include "figure/figure.h"
#include "figure/line2d.h"
#include "plot/plot_engine.h"

#include <cmath>
#include <limits>
#include <utility>

namespace velorim::plot {

namespace {

// The two shares are relative: 3 to 1 leaves the residuals a quarter of the height split between
// the rows.
constexpr double kFitHeightShare = 3.0;
constexpr double kResidualHeightShare = 1.0;
constexpr double kZeroWidthPt = 1.5;
constexpr double kZeroZorder = 2.0;
constexpr double kResidualWidthPt = 0.8;
constexpr double kResidualMarkerPt = 3.0;
constexpr double kResidualZorder = 3.0;
constexpr const char* kResidualMarker = "o";

figure::GridOptions fit_over_residuals() {
    figure::GridOptions grid;
    grid.rows = 2;
    grid.cols = 1;
    grid.height_ratios = {kFitHeightShare, kResidualHeightShare};
    grid.sharex = true;
    return grid;
}

figure::LineProps line_props(std::string color, std::string style, double width_pt, double zorder) {
    figure::LineProps p;
    p.color = std::move(color);
    p.linestyle = std::move(style);
    p.linewidth_pt = width_pt;
    p.zorder = zorder;
    return p;
}

// The label doubles as the panel's identity, so a 2d axes whose y label is changed to something
// else is no longer recognised as a residual panel.
bool is_residual_axes(const figure::Axes& ax) { return ax.kind() == "2d" && ax.yaxis().label == kResidualLabel; }

}  // namespace

FitAxes add_fit_and_residual_axes(figure::Figure& fig) {
    const std::vector<figure::Axes*> cells = fig.subplots(fit_over_residuals());
    return {cells[0], cells[1]};
}

FitAxes last_fit_axes(figure::Figure& fig) {
    const auto& axes = fig.axes();
    if (axes.empty()) return {};
    figure::Axes* last = axes.back().get();
    // The fit is taken to be the axes just before the panel: with axes A, B and a panel, the
    // result is {B, panel}. A lone axes is returned as the fit whatever its label.
    if (is_residual_axes(*last) && axes.size() >= 2) return {axes[axes.size() - 2].get(), last};
    return {last, nullptr};
}

std::pair<std::vector<double>, std::vector<double>> residuals_of(const experimental::ModelFunction& func,
                                                                 std::span<const double> params,
                                                                 std::span<const double> x, std::span<const double> y,
                                                                 double x_from) {
    std::vector<double> xs, ys;
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        // The negated comparison also drops samples whose x is NaN; a plain x[i] < x_from would be
        // false for them and let them through.
        if (!(x[i] >= x_from)) continue;
        xs.push_back(x[i]);
        ys.push_back(y[i]);
    }
    // The model is evaluated only at the samples kept, and it must return one value for each of
    // them, since the subtraction below indexes it by the same i.
    const std::vector<double> model = func(xs, params);
    for (std::size_t i = 0; i < ys.size(); ++i) ys[i] -= model[i];
    return {std::move(xs), std::move(ys)};
}

void draw_residuals(figure::Axes& ax, std::span<const double> x, std::span<const double> residuals, QColor data_color) {
    ax.axhline(0.0, line_props(std::string(PlotEngine::FIT_RED), "--", kZeroWidthPt, kZeroZorder));
    figure::LineProps points = line_props(data_color.name().toStdString(), "-", kResidualWidthPt, kResidualZorder);
    points.marker = std::string(kResidualMarker);
    points.markersize_pt = kResidualMarkerPt;
    ax.plot(x, residuals, points);
    ax.set_ylabel(kResidualLabel);
}

void style_residual_axes(figure::Axes& fit, figure::Axes& residuals, const AxesStyle& style) {
    // The edits go to a copy, so the caller's style keeps the title and y window that belong to
    // the fit's axes.
    AxesStyle below = style;
    below.title.reset();
    below.fixed_y.reset();
    // This has to be kResidualLabel and not the fit's own y label, or is_residual_axes would stop
    // finding the panel after styling.
    below.ylabel = kResidualLabel;
    apply_labels(residuals, below);
    apply_style(residuals, below);
    fit.set_xlabel("");
    fit.xaxis().labels_visible = false;
    // Residuals change sign: a log y would hide half of them.
    residuals.yaxis().scale_locked = true;
}

}  // namespace velorim::plot
