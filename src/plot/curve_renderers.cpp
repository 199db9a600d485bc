/*
 * Turns expressions into line plots in two stages. Sampling checks the window and evaluates the
 * expressions without touching any axes; drawing then adds the lines, followed by the parameter
 * text box. CurveSamples carries the data across: for plain and polar curves, values and labels
 * run in parallel and share the one t. A parametric curve instead stores its x values in the first
 * slot and its y values in the second, with no label, so its samples suit only its own drawing
 * method.
 */
#include "plot/plot_engine.h"

#include "figure/axes.h"
#include "figure/colors.h"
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
// A colour no reader knows fails before the first line is drawn.
std::vector<std::string> curve_colours(const std::vector<std::string>& custom, std::size_t size) {
    for (const auto& c : custom) figure::parse_color(c);
    // Custom colours replace the palette entirely instead of extending it, so a single custom
    // colour is used for every curve.
    if (!custom.empty()) return custom;
    std::vector<std::string> out;
    // The requested size must not exceed the length of CURVE_PALETTE, as the index is not checked.
    for (std::size_t i = 0; i < size; ++i) out.emplace_back(PlotEngine::CURVE_PALETTE[i]);
    return out;
}

}  // namespace

void PlotEngine::plot_multiple_2d(figure::Axes& ax, const std::vector<std::string>& expressions, double xmin,
                                  double xmax, int res, const expr::ParameterMap& params, double lw,
                                  const std::vector<std::string>& custom_colors) const {
    // Sampling completes before drawing starts, so an expression that throws leaves the axes
    // without a partial set of curves.
    draw_multiple_2d(ax, sample_multiple_2d(expressions, xmin, xmax, res, params), params, lw, custom_colors);
}

CurveSamples PlotEngine::sample_multiple_2d(const std::vector<std::string>& expressions, double xmin, double xmax,
                                            int res, const expr::ParameterMap& params) const {
    require_finite_window(xmin, xmax, "x");
    CurveSamples curves;
    curves.t = linspace(xmin, xmax, curve_samples(res));
    for (const auto& e : expressions) {
        // Blank entries are not filtered out here, unlike in the polar sampler: each expression
        // gives one curve and one label, at the same index.
        curves.values.push_back(evaluate_curve(e, curves.t, params));
        curves.labels.push_back(trimmed(e));
    }
    return curves;
}

void PlotEngine::draw_multiple_2d(figure::Axes& ax, const CurveSamples& curves, const expr::ParameterMap& params,
                                  double lw, const std::vector<std::string>& custom_colors) const {
    const auto palette = curve_colours(custom_colors, CURVE_PALETTE.size());
    for (std::size_t i = 0; i < curves.values.size(); ++i) {
        figure::LineProps props;
        // Colours repeat when curves outnumber them: with three colours, the fourth curve has
        // index 3 % 3 = 0 and takes the first. The palette must not be empty, or the remainder
        // would divide by zero.
        props.color = palette[i % palette.size()];
        props.linewidth_pt = lw;
        props.label = curves.labels[i];
        ax.plot(curves.t, curves.values[i], props);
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
    draw_polar(ax, sample_polar(expressions, tmin, tmax, res, params, degrees, close_curve), params, lw,
               custom_colors);
}

CurveSamples PlotEngine::sample_polar(const std::vector<std::string>& expressions, double tmin, double tmax,
                                      int res, const expr::ParameterMap& params, bool degrees,
                                      bool close_curve) const {
    // Blank entries are dropped, and if none is left the default expression is drawn instead of an
    // empty plot.
    std::vector<std::string> curves;
    for (const auto& e : expressions)
        if (auto t = trimmed(e); !t.empty()) curves.push_back(std::move(t));
    if (curves.empty()) curves.emplace_back(kDefaultPolarExpression);
    require_finite_window(tmin, tmax, "t");
    // The polar axes' own angular grid is already the eight 45° lines labelled in degrees, so
    // a range in degrees only changes how the range is read.
    const double start = degrees ? tmin * std::numbers::pi / 180.0 : tmin;
    const double end = degrees ? tmax * std::numbers::pi / 180.0 : tmax;
    // The turn is measured on the converted angles, in radians. A partial range such as 0 to 180
    // degrees stays open even when closing is asked for, so no straight chord joins its ends.
    const bool closes = close_curve && spans_full_turn(start, end);
    const auto theta = linspace(start, end, curve_samples(res));
    CurveSamples out;
    out.t = theta;
    // Closing repeats the first sample, so the line ends exactly where it began. Here t gains the
    // extra angle once, and each curve below gains its matching radius: 500 samples become 501 in
    // both, which keeps the lengths equal.
    if (closes && !theta.empty()) out.t.push_back(theta.front());
    for (const auto& curve : curves) {
        // Evaluation uses theta, not the extended out.t. Passing out.t would already include the
        // repeated angle, and the push below would then leave r one value too long.
        auto r = evaluate_curve(curve, theta, params);
        if (closes && !theta.empty()) r.push_back(r.front());
        out.values.push_back(std::move(r));
        out.labels.push_back(curve);
    }
    return out;
}

void PlotEngine::draw_polar(figure::PolarAxes& ax, const CurveSamples& curves, const expr::ParameterMap& params,
                            double lw, const std::vector<std::string>& custom_colors) const {
    // Unless custom colours are given, polar plots cycle through only the first POLAR_PALETTE_SIZE
    // entries of the curve palette.
    const auto palette = curve_colours(custom_colors, POLAR_PALETTE_SIZE);
    for (std::size_t i = 0; i < curves.values.size(); ++i) {
        figure::LineProps props;
        props.color = palette[i % palette.size()];
        props.linewidth_pt = lw;
        props.label = curves.labels[i];
        ax.plot(curves.t, curves.values[i], props);
    }
    _draw_textbox(ax, params);
}

void PlotEngine::plot_parametric(figure::Axes& ax, const std::string& expr_x, const std::string& expr_y,
                                 double tmin, double tmax, int res, const expr::ParameterMap& params) const {
    draw_parametric(ax, sample_parametric(expr_x, expr_y, tmin, tmax, res, params), params);
}

CurveSamples PlotEngine::sample_parametric(const std::string& expr_x, const std::string& expr_y, double tmin,
                                           double tmax, int res, const expr::ParameterMap& params) const {
    require_finite_window(tmin, tmax, "t");
    CurveSamples curve;
    curve.t = linspace(tmin, tmax, curve_samples(res));
    // Both expressions are evaluated over the same t, so equal indices form one point. This order
    // matters, because drawing reads slot 0 as x and slot 1 as y.
    curve.values.push_back(evaluate_curve(expr_x, curve.t, params));
    curve.values.push_back(evaluate_curve(expr_y, curve.t, params));
    return curve;
}

void PlotEngine::draw_parametric(figure::Axes& ax, const CurveSamples& curve,
                                 const expr::ParameterMap& params) const {
    figure::LineProps props;
    props.linewidth_pt = kParametricLinewidth;
    // Needs two value slots, as filled by sample_parametric; fewer would index past the end. The t
    // values themselves are not plotted.
    ax.plot(curve.values[0], curve.values[1], props);
    _draw_textbox(ax, params);
}

}  // namespace velorim::plot
