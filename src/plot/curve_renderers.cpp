#include "plot/plot_engine.h"

#include "figure/axes.h"
#include "plot/sampling.h"

#include <algorithm>

namespace velorim::plot {

namespace {

constexpr double kParametricLinewidth = 2.0;

std::size_t sample_count(int res) { return res > 0 ? static_cast<std::size_t>(res) : 0; }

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
    const auto palette = curve_colours(custom_colors, _CURVE_PALETTE.size());
    const auto x = linspace(xmin, xmax, sample_count(res));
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

void PlotEngine::plot_parametric(figure::Axes& ax, const std::string& expr_x, const std::string& expr_y,
                                 double tmin, double tmax, int res, const expr::ParameterMap& params) const {
    const auto t = linspace(tmin, tmax, sample_count(res));
    const auto x = evaluate_curve(expr_x, t, params);
    const auto y = evaluate_curve(expr_y, t, params);
    figure::LineProps props;
    props.linewidth_pt = kParametricLinewidth;
    ax.plot(x, y, props);
    _draw_textbox(ax, params);
}

}  // namespace velorim::plot
