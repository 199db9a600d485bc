#pragma once
// A fit's residual panel: a short axes under the fit's, sharing its x, with the zero line and
// y − f(x) at every sample, laid out as matplotlib's
// subplots(2, 1, sharex=True, height_ratios=[3, 1]).
#include "core/experimental/fitting/models.h"
#include "plot/axes_style.h"

#include <QColor>

#include <span>
#include <string>
#include <vector>

namespace velorim::figure {
class Axes;
class Figure;
}  // namespace velorim::figure

namespace velorim::plot {

inline constexpr const char* kResidualLabel = "Resíduo";

struct FitAxes {
    figure::Axes* fit = nullptr;
    figure::Axes* residuals = nullptr;  // null without a residual panel
};

// The fit's axes over the residual axes, on a figure the caller cleared.
FitAxes add_fit_and_residual_axes(figure::Figure& fig);

// The axes a drawing over the figure's last one goes on: the last plain axes and, when that is a
// residual panel, the fit's axes above it too.
FitAxes last_fit_axes(figure::Figure& fig);

// y − f(x) at each sample, with `x_from` excluding the samples before it (the thermal-lens fits
// use t ≥ 0 only).
std::pair<std::vector<double>, std::vector<double>> residuals_of(const experimental::ModelFunction& func,
                                                                 std::span<const double> params,
                                                                 std::span<const double> x, std::span<const double> y,
                                                                 double x_from);

// The zero line as the fit is drawn (red, dashed) and the residuals as points joined by a thin
// line in the data's colour.
void draw_residuals(figure::Axes& ax, std::span<const double> x, std::span<const double> residuals, QColor data_color);

// After the fit's axes got its labels and style: the residual axes takes the same style without
// the title and the y window, the x label moves under it, and the fit's x tick labels go, the x
// being shared.
void style_residual_axes(figure::Axes& fit, figure::Axes& residuals, const AxesStyle& style);

}  // namespace velorim::plot
