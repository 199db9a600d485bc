#pragma once
// PlotEngine: turns typed expressions and measured columns into artists on an axes the caller
// has created and prepared. A renderer never creates, clears or styles axes; it only adds, so a
// second drawing overlays the first. Evaluation failures leave the renderer as velorim::Error
// ("Erro no cálculo 1D: " / "Erro no cálculo 2D: " + cause), keeping whatever was drawn before.
//
// Values the evaluator cannot give as real numbers are gaps: NaN and ±inf points split curves,
// leave holes in surfaces, images and contour maps, and drop arrows; colour scales and z limits
// come from the finite values alone. A grid with no finite value at all cannot be scaled and
// fails with a Portuguese message. An expression without x (or x and y) is a constant and is
// drawn as one, over every sample.
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/expr/parser_engine.h"
#include "plot/sampling.h"

namespace velorim::figure {
class Axes;
class PolarAxes;
class Axes3D;
class Surface3D;
class Image;
class ContourSet;
class FilledContourSet;
}  // namespace velorim::figure

namespace velorim::plot {

// One cross section of a 3D surface: the curve z(x, y) at the grid row nearest to y.
struct CrossSection {
    double y = 0.0;
    double linewidth = 2.0;
    std::string label;
};

class PlotEngine {
public:
    // Colours of the 2D curves, in order, when the user gives none.
    static constexpr std::array<std::string_view, 20> _CURVE_PALETTE{
        "#2980b9", "#e74c3c", "#27ae60", "#e67e22", "#8e44ad", "#16a085", "#d35400",
        "#2c3e50", "#c0392b", "#1abc9c", "#f39c12", "#7f8c8d", "#3498db", "#e91e63",
        "#009688", "#ff5722", "#795548", "#9c27b0", "#4caf50", "#607d8b"};
    // Polar curves cycle through the first ten.
    static constexpr std::size_t _POLAR_PALETTE_SIZE = 10;
    static constexpr std::array<std::string_view, 5> _CROSS_SECTION_COLORS{
        "#c0392b", "#2c3e50", "#8e44ad", "#27ae60", "#e67e22"};
    // Red belongs to fitted curves; data never take it.
    static constexpr std::string_view _FIT_RED = "#e74c3c";
    static constexpr std::string_view _DATA_BLUE = "#2980b9";
    static constexpr std::array<std::string_view, 10> _BATCH_PALETTE{
        "#f1c40f", "#e91e63", "#1abc9c", "#2ecc71", "#7f8c8d",
        "#3498db", "#9b59b6", "#e67e22", "#16a085", "#2980b9"};

    PlotEngine() = default;

    expr::ParserEngine parser;

    // A data colour kept away from red: no colour (empty) stays none; a colour with
    // r > 0.6, g < 0.35 and b < 0.35 becomes `fallback`; anything else, including a text that
    // is no colour, comes back unchanged.
    static std::optional<std::string> _safe_data_color(std::optional<std::string_view> color,
                                                       std::string_view fallback = _DATA_BLUE);

    // The parameter list's BOX text at the lower-right corner of the axes box (fixed on screen,
    // also for 3D axes); nothing when the text is absent or empty.
    void _draw_textbox(figure::Axes& ax, const expr::ParameterMap& params) const;

    // --- curves of one variable x ---
    void plot_multiple_2d(figure::Axes& ax, const std::vector<std::string>& expressions, double xmin,
                          double xmax, int res, const expr::ParameterMap& params, double lw = 2.0,
                          const std::vector<std::string>& custom_colors = {}) const;
    void plot_parametric(figure::Axes& ax, const std::string& expr_x, const std::string& expr_y, double tmin,
                         double tmax, int res, const expr::ParameterMap& params) const;

private:
    // Real parts over the samples; a constant fills every sample.
    std::vector<double> evaluate_curve(const std::string& expression, std::span<const double> x,
                                       const expr::ParameterMap& params) const;
    std::vector<double> evaluate_grid(const std::string& expression, const SampleGrid& grid,
                                      const expr::ParameterMap& params) const;
};

}  // namespace velorim::plot
