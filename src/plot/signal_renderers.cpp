/*
 * Draws measured curves and the results computed from them onto an axes: data lines, fits with a
 * text box, derivatives, integrals, peak decompositions and baseline corrections. The draw
 * functions fill a LineProps, mostly through line_props, and pass it to ax.plot; corner_box
 * supplies the look of the text boxes, and sample_model the dense curve of both single-model fits.
 * Nothing is remembered between calls except in the axes itself, whose colour cycle draw_data_line
 * may advance. Stacking follows the zorder constants rather than the order of the calls.
 */
#include "plot/signal_renderers.h"

#include "figure/axes.h"
#include "figure/fill_between.h"
#include "figure/line2d.h"
#include "figure/text.h"
#include "plot/plot_engine.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace velorim::plot {

namespace {

constexpr int kFitSamples = 2000;
// From back to front: data at 3, fit at 6, result box at 10, baseline marker at 200. The
// deconvolution's dots at 5 also stay under the total curve at 6.
constexpr double kDataZorder = 3.0;
constexpr double kFitZorder = 6.0;
constexpr double kResultBoxZorder = 10.0;
constexpr double kMarkerZorder = 200.0;
constexpr double kDataPickTolerancePt = 8.0;
constexpr std::string_view kCircleMarker = "o";
constexpr double kFitWidthPt = 2.0;
// Fractions of the axes, not data values; with the left and top alignment of corner_box, the box
// hangs from the upper left corner whatever the data range.
constexpr double kBoxX = 0.02, kBoxY = 0.98;

constexpr double kResultFontPt = 9.0;
constexpr double kResultBoxAlpha = 0.88;
constexpr double kResultBoxPad = 0.5;
constexpr double kShenFontPt = 8.5;
constexpr double kShenBoxAlpha = 0.9;
constexpr double kShenBoxPad = 0.5;
constexpr const char* kShenBoxEdge = "#2980b9";

constexpr const char* kDerivativeColor = "purple";
constexpr const char* kIntegralColor = "green";
constexpr double kDerivedWidthPt = 1.5;

constexpr const char* kDeconvDataColor = "#2c3e50";
constexpr double kDeconvDataSizePt = 3.0;
constexpr double kDeconvDataAlpha = 0.6;
constexpr double kDeconvDataZorder = 5.0;
constexpr double kDeconvTotalWidthPt = 2.5;
constexpr double kComponentFillAlpha = 0.25;
constexpr double kComponentWidthPt = 1.5;
// Indexed modulo its size by draw_deconvolution, so entries can be added or removed as long as the
// count in the type is kept in step and one remains.
constexpr std::array<const char*, 8> kComponentPalette{"#3498db", "#27ae60", "#e67e22", "#8e44ad",
                                                       "#16a085", "#d35400", "#2980b9", "#c0392b"};
constexpr double kDeconvFontPt = 8.0;
constexpr double kDeconvBoxPad = 0.4;

constexpr const char* kRawColor = "gray";
constexpr double kRawAlpha = 0.5;
constexpr double kRawWidthPt = 1.2;
constexpr double kBaselineWidthPt = 1.5;
constexpr const char* kCorrectedColor = "#2980b9";
constexpr double kCorrectedWidthPt = 2.0;
constexpr double kZeroWidthPt = 0.7;
constexpr double kMarkerSizePt = 9.0;

// Style and label are both strings, so swapping them compiles without complaint. The default
// zorder of 2 puts a curve below the lines of draw_data_line, which use 3.
figure::LineProps line_props(std::string color, double width_pt, std::string style, std::string label = {},
                             double zorder = 2.0) {
    figure::LineProps p;
    p.color = std::move(color);
    p.linewidth_pt = width_pt;
    p.linestyle = std::move(style);
    p.label = std::move(label);
    p.zorder = zorder;
    return p;
}

// Uses the engine's own colour filter as the test: a colour is reddish when the filter returns
// nothing or a different string. An empty optional compares unequal to a string, so both cases
// take the one comparison.
bool reddish(const QColor& c) { return PlotEngine::_safe_data_color(c.name().toStdString()) != c.name().toStdString(); }

// The cycle's next colour that is not reddish (the cycle holds at least one that is not).
std::string next_data_color(figure::Axes& ax) {
    QColor c = ax.next_cycle_color();
    // Skipped colours are used up, since each call moves the axes' cycle on. The limit of 64 ends
    // the search even if the cycle offers no other colour, and the last one drawn is then used.
    for (int tries = 0; reddish(c) && tries < 64; ++tries) c = ax.next_cycle_color();
    return c.name().toStdString();
}

// Only font size, padding, edge and opacity differ between the boxes; the rest is fixed here so
// that they share position rules and stacking.
figure::TextProps corner_box(double font_pt, double pad, const char* edge, double alpha) {
    figure::TextProps box;
    box.font.family = "monospace";
    box.font.size_pt = font_pt;
    box.ha = "left";
    box.va = "top";
    box.coords = figure::Coords::AxesFraction;
    box.zorder = kResultBoxZorder;
    box.has_box = true;
    box.box.style = "round";
    box.box.pad = pad;
    box.box.facecolor = "white";
    box.box.edgecolor = edge;
    box.box.alpha = alpha;
    return box;
}

// Every run of two spaces becomes one, as the box shows the engine's labels.
std::string squeeze_double_spaces(std::string text) {
    // The search resumes at the same position after erasing one space, so a longer run is examined
    // again: four spaces shrink to three, two and then one.
    for (std::size_t at = text.find("  "); at != std::string::npos; at = text.find("  ", at)) text.erase(at, 1);
    return text;
}

// The pattern must contain exactly one floating-point conversion, as value is the only argument.
// Text beyond 63 bytes is cut off by snprintf, not written past the buffer.
std::string format(const char* pattern, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, value);
    return buf;
}

}  // namespace

std::shared_ptr<figure::Line2D> draw_data_line(figure::Axes& ax, std::span<const double> x, std::span<const double> y,
                                               const DataLineStyle& style) {
    figure::LineProps props;
    props.linewidth_pt = style.width_pt;
    props.linestyle = style.linestyle;
    props.marker = style.marker;
    // With neither a line nor a marker the data would be invisible, so circles are used.
    if (props.linestyle.empty() && props.marker.empty()) props.marker = std::string(kCircleMarker);
    props.markersize_pt = style.marker_size_pt;
    props.label = style.label;
    props.zorder = kDataZorder;
    // A colour the filter rejects is replaced by the next suitable one of the axes' cycle, which
    // keeps data apart from the red of the fits. The cycle advances only in that case.
    const auto safe = PlotEngine::_safe_data_color(style.color);
    props.color = safe ? *safe : next_data_color(ax);
    auto line = ax.plot(x, y, props);
    // The pick radius lets a click up to 8 points away still select the line, which is hard to hit
    // exactly when thin.
    line->set_pick_radius_pt(kDataPickTolerancePt);
    return line;
}

// Evaluates the model at 2000 evenly spaced points, so that a fit to a few samples still shows as
// a smooth curve. x must not be empty, and because the range runs from its first to its last
// element, it covers all the data only if x is ordered.
std::pair<std::vector<double>, std::vector<double>> sample_model(const experimental::ModelFunction& func,
                                                                 std::span<const double> params,
                                                                 std::span<const double> x) {
    std::vector<double> xs(kFitSamples);
    const double lo = x.front(), hi = x.back();
    for (int i = 0; i < kFitSamples; ++i) xs[i] = lo + (hi - lo) * i / (kFitSamples - 1);
    // Sets the end exactly, so rounding cannot make the model be evaluated slightly beyond the
    // last sample.
    xs.back() = hi;
    return {xs, func(xs, params)};
}

// The result text is drawn as received, so the caller does the number formatting; only the label
// is composed here.
void draw_catalogue_fit(figure::Axes& ax, std::span<const double> x, const experimental::ModelFunction& func,
                        std::span<const double> params, const std::string& model_name, const std::string& result_text) {
    const auto [xs, ys] = sample_model(func, params, x);
    ax.plot(xs, ys, line_props(std::string(PlotEngine::FIT_RED), kFitWidthPt, "--", "Fit: " + model_name, kFitZorder));
    ax.text(kBoxX, kBoxY, result_text, corner_box(kResultFontPt, kResultBoxPad, "gray", kResultBoxAlpha));
}

// Unlike the catalogue fit, R² goes into the curve's label and the box holds the equation. An r2
// of 0.98762 reads "Shen (R²=0.9876)".
void draw_shen_fit(figure::Axes& ax, std::span<const double> x, const experimental::ModelFunction& func,
                   std::span<const double> params, double r2, const std::string& equation) {
    const auto [xs, ys] = sample_model(func, params, x);
    ax.plot(xs, ys,
            line_props(std::string(PlotEngine::FIT_RED), kFitWidthPt, "-", format("Shen (R²=%.4f)", r2), kFitZorder));
    ax.text(kBoxX, kBoxY, equation, corner_box(kShenFontPt, kShenBoxPad, kShenBoxEdge, kShenBoxAlpha));
}

// Takes values already computed, one for each x. The dotted style here and the dash-dotted one of
// the integral keep the two apart even without colour.
void draw_derivative_curve(figure::Axes& ax, std::span<const double> x, std::span<const double> dydx) {
    ax.plot(x, dydx, line_props(kDerivativeColor, kDerivedWidthPt, ":", "d/dx"));
}

void draw_running_integral(figure::Axes& ax, std::span<const double> x, std::span<const double> integral) {
    ax.plot(x, integral, line_props(kIntegralColor, kDerivedWidthPt, "-.", "∫y dx"));
}

void draw_deconvolution(figure::Axes& ax, std::span<const double> x, std::span<const double> y,
                        const experimental::DeconvolutionResult& result, const std::string& peak_type) {
    // The empty line style together with a marker draws separate dots, so the measured points do
    // not hide the curves between them.
    figure::LineProps data = line_props(kDeconvDataColor, 1.5, "", "Dados", kDeconvDataZorder);
    data.marker = std::string("o");
    data.markersize_pt = kDeconvDataSizePt;
    data.alpha = kDeconvDataAlpha;
    ax.plot(x, y, data);
    ax.plot(x, result.total, line_props(std::string(PlotEngine::FIT_RED), kDeconvTotalWidthPt, "-",
                                        format("Ajuste total  (R²=%.4f)", result.r2), kFitZorder));

    // The palette repeats after eight entries: the ninth component (i = 8) gets the first colour
    // again, but its label still reads "Pico 9". Fill and outline share the colour, and the low
    // fill opacity lets overlapping peaks show through.
    for (std::size_t i = 0; i < result.components.size(); ++i) {
        const char* color = kComponentPalette[i % kComponentPalette.size()];
        figure::FillProps fill;
        fill.color = color;
        fill.alpha = kComponentFillAlpha;
        ax.fill_between(x, result.components[i], {}, fill);
        ax.plot(x, result.components[i],
                line_props(color, kComponentWidthPt, "--", "Pico " + std::to_string(i + 1) + "  (" + peak_type + ")"));
    }

    // The box gives R² with five decimals and the total's label with four: 0.987654 appears as
    // 0.98765 and as 0.9877.
    std::string box_text = format("R² = %.5f", result.r2);
    for (const std::string& label : result.labels) {
        box_text += '\n';
        box_text += squeeze_double_spaces(label);
    }
    ax.text(kBoxX, kBoxY, box_text, corner_box(kDeconvFontPt, kDeconvBoxPad, "gray", kResultBoxAlpha));
}

void draw_baseline_correction(figure::Axes& ax, std::span<const double> x, std::span<const double> y,
                              std::span<const double> baseline) {
    // The raw curve is half transparent so that it recedes behind the baseline and the corrected
    // curve drawn over it.
    figure::LineProps raw = line_props(kRawColor, kRawWidthPt, "-", "Original");
    raw.alpha = kRawAlpha;
    ax.plot(x, y, raw);
    ax.plot(x, baseline, line_props(std::string(PlotEngine::FIT_RED), kBaselineWidthPt, "--", "Baseline"));

    std::vector<double> corrected(y.size());
    // baseline needs at least as many values as y, since it is read at every index of y.
    for (std::size_t i = 0; i < y.size(); ++i) corrected[i] = y[i] - baseline[i];
    ax.plot(x, corrected, line_props(kCorrectedColor, kCorrectedWidthPt, "-", "Corrigido"));
    // Marks the level the corrected curve should be read against: it touches zero wherever the
    // data equals the baseline, and dips below where the baseline is higher.
    ax.axhline(0.0, line_props("black", kZeroWidthPt, ":"));
}

// Plots a single point as a one-element line with no line style, leaving just the triangle. The
// line object is returned so that the caller can address this one marker later.
std::shared_ptr<figure::Line2D> draw_baseline_marker(figure::Axes& ax, double x, double y) {
    const std::array<double, 1> xs{x}, ys{y};
    figure::LineProps props = line_props("red", 1.5, "", {}, kMarkerZorder);
    props.marker = std::string("v");
    props.markersize_pt = kMarkerSizePt;
    auto marker = ax.plot(xs, ys, props);
    // Without clipping, a marker on the border of the axes is shown whole instead of being cut at
    // the frame.
    marker->set_clip_on(false);
    return marker;
}

}  // namespace velorim::plot
