/*
 * Provides what the renderers share: the BOX text and the evaluation of expressions into plain
 * arrays. Both evaluators build a function from the text and its parameters, apply it to all
 * samples at once and keep the real parts, so the result can be drawn without knowing about
 * expression values.
 */
#include "plot/plot_engine.h"

#include "figure/axes.h"
#include "figure/text.h"

namespace velorim::plot {

namespace {

// The BOX text sits in the lower-right corner of the axes box, above everything drawn.
constexpr double kTextboxX = 0.98, kTextboxY = 0.02;
constexpr double kTextboxFontPt = 12.0;
constexpr double kTextboxPaddingPt = 6.0;
constexpr double kTextboxZorder = 10.0;
constexpr double kTextboxBoxAlpha = 0.8;

}  // namespace

void PlotEngine::_draw_textbox(figure::Axes& ax, const expr::ParameterMap& params) const {
    const auto text = params.text(expr::kTextBoxKey);
    if (!text || text->empty()) return;
    figure::TextProps props;
    props.font.size_pt = kTextboxFontPt;
    // Anchoring the text by its right and bottom edges makes longer text grow left and upwards,
    // into the axes.
    props.ha = "right";
    props.va = "bottom";
    props.coords = figure::Coords::AxesFraction;
    props.zorder = kTextboxZorder;
    props.has_box = true;
    props.box.style = "round";
    // The padding is given relative to the font size: 6 / 12 = 0.5.
    props.box.pad = kTextboxPaddingPt / kTextboxFontPt;
    props.box.facecolor = "white";
    props.box.edgecolor = "gray";
    props.box.alpha = kTextboxBoxAlpha;
    ax.text(kTextboxX, kTextboxY, *text, props);
}

std::vector<double> PlotEngine::evaluate_curve(const std::string& expression, std::span<const double> x,
                                               const expr::ParameterMap& params) const {
    const auto func = parser.build_1d_function(expression, params);
    const auto value = parser.safe_evaluate_1d(func, expr::Value::array({x.begin(), x.end()}));
    auto y = expr::real_part(value);
    // A constant evaluates to one value, but the artists need one per sample: "2" over 500 samples
    // becomes 500 twos. An empty real part counts as 0.
    if (value.is_scalar()) y.assign(x.size(), y.empty() ? 0.0 : y.front());
    return y;
}

std::vector<double> PlotEngine::evaluate_grid(const std::string& expression, const SampleGrid& grid,
                                              const expr::ParameterMap& params) const {
    const auto func = parser.build_2d_function(expression, params);
    // Both coordinate arrays get the same shape, so equal positions describe one point.
    const auto value = parser.safe_evaluate_2d(func, expr::Value::grid(grid.xx, grid.rows(), grid.cols()),
                                               expr::Value::grid(grid.yy, grid.rows(), grid.cols()));
    auto z = expr::real_part(value);
    if (value.is_scalar()) z.assign(grid.xx.size(), z.empty() ? 0.0 : z.front());
    return z;
}

}  // namespace velorim::plot
