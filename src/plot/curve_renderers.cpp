#include "plot/plot_engine.h"

#include "figure/axes.h"
#include "figure/polar_axes.h"
#include "plot/grid_values.h"
#include "plot/sampling.h"

#include <algorithm>
#include <numbers>

namespace velorim::plot {

namespace {

constexpr const char* kDefaultPolarExpression = "1+cos(x)";
constexpr double kParametricLinewidth = 2.0;

// The user's colours when there are any, else the first `size` entries of the curve palette.
std::vector<std::string> curve_colours(const std::vector<std::string>& custom, std::size_t size) {
    if (!custom.empty()) return custom;
    std::vector<std::string> out;
    for (std::size_t i = 0; i < size; ++i) out.emplace_back(PlotEngine::_CURVE_PALETTE[i]);
    return out;
}

}  // namespace

void PlotEngine::plot_multiple_2d(figure::Axes& ax, const std::vector<std::string>& expressions, double xmin,
                                  double xmax, int res, const expr::ParameterMap& params, double lw,
                                  const std::vector<std::string>& custom_colors) const {
    require_finite_window(xmin, xmax, "x");
    const auto palette = curve_colours(custom_colors, _CURVE_PALETTE.size());
    const auto x = linspace(xmin, xmax, curve_samples(res));
    for (std::size_t i = 0; i < expressions.size(); ++i) {
        const auto y = evaluate_curve(expressions[i], x, params);
        figure::LineProps props;
        props.color = palette[i % palette.size()];
        props.linewidth_pt = lw;
        props.label = trimmed(expressions[i]);
        ax.plot(x, y, props);
    }
    _draw_textbox(ax, params);
}

void PlotEngine::plot_polar(figure::PolarAxes& ax, std::string_view expressions, double tmin, double tmax,
                            int res, const expr::ParameterMap& params, double lw,
                            const std::vector<std::string>& custom_colors, bool degrees,
                            bool close_curve) const {
    plot_polar(ax, split_expressions(expressions), tmin, tmax, res, params, lw, custom_colors, degrees,
               close_curve);
}

void PlotEngine::plot_polar(figure::PolarAxes& ax, const std::vector<std::string>& expressions, double tmin,
                            double tmax, int res, const expr::ParameterMap& params, double lw,
                            const std::vector<std::string>& custom_colors, bool degrees,
                            bool close_curve) const {
    std::vector<std::string> curves;
    for (const auto& e : expressions)
        if (auto t = trimmed(e); !t.empty()) curves.push_back(std::move(t));
    if (curves.empty()) curves.emplace_back(kDefaultPolarExpression);
    require_finite_window(tmin, tmax, "t");
    const auto palette = curve_colours(custom_colors, _POLAR_PALETTE_SIZE);
    // The polar axes' own angular grid is already the eight 45° lines labelled in degrees, so
    // a range in degrees only changes how the range is read.
    const double start = degrees ? tmin * std::numbers::pi / 180.0 : tmin;
    const double end = degrees ? tmax * std::numbers::pi / 180.0 : tmax;
    const bool closes = close_curve && spans_full_turn(start, end);
    const auto theta = linspace(start, end, curve_samples(res));
    for (std::size_t i = 0; i < curves.size(); ++i) {
        auto r = evaluate_curve(curves[i], theta, params);
        auto angles = theta;
        if (closes && !theta.empty()) {
            angles.push_back(theta.front());
            r.push_back(r.front());
        }
        figure::LineProps props;
        props.color = palette[i % palette.size()];
        props.linewidth_pt = lw;
        props.label = curves[i];
        ax.plot(angles, r, props);
    }
    _draw_textbox(ax, params);
}

void PlotEngine::plot_parametric(figure::Axes& ax, const std::string& expr_x, const std::string& expr_y,
                                 double tmin, double tmax, int res, const expr::ParameterMap& params) const {
    require_finite_window(tmin, tmax, "t");
    const auto t = linspace(tmin, tmax, curve_samples(res));
    const auto x = evaluate_curve(expr_x, t, params);
    const auto y = evaluate_curve(expr_y, t, params);
    figure::LineProps props;
    props.linewidth_pt = kParametricLinewidth;
    ax.plot(x, y, props);
    _draw_textbox(ax, params);
}

}  // namespace velorim::plot
