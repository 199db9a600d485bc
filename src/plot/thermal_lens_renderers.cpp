/*
 * Adds the averaging artists to axes that already exist: a mean with its optional ±σ band, then a
 * fit curve with its result box, or a failure message in its place. The draw functions share no
 * state beyond the axes they receive, and stacking is set mostly by explicit z-orders rather than
 * by call order. Both fits resample the time span of the data through `even_times` and evaluate
 * their model on that grid, so the curve is smooth however few points the mean has. The anonymous
 * helpers build the bands, labels, level lines and text boxes the draw functions have in common.
 */
#include "plot/thermal_lens_renderers.h"

#include "figure/axes.h"
#include "figure/fill_between.h"
#include "figure/line2d.h"
#include "figure/text.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace velorim::plot {

namespace {

// The number of points at which a fit is evaluated, independent of how many samples were measured.
constexpr int kFitSamples = 3000;

constexpr const char* kBandColor = "#3498db";
constexpr double kBandAlpha = 0.2;
constexpr double kBandZorder = 2.0;
constexpr const char* kMeanColor = "#2980b9";
constexpr double kMeanWidthPt = 3.2;
constexpr double kMeanMarkerPt = 4.0;
// The explicit z-orders rank the layers: ±σ band 2, mean 4, tolerance band 5, fit 6, result box
// 10. Changing one value alone can put a fill over the line it belongs to.
constexpr double kMeanZorder = 4.0;

constexpr const char* kFitColor = "#e74c3c";
constexpr double kRobustFitWidthPt = 1.8;
constexpr double kCatalogueFitWidthPt = 2.5;
constexpr double kFitZorder = 6.0;
constexpr double kToleranceFraction = 0.005;  // of |fit| and of the spread of the mean
constexpr double kToleranceAlpha = 0.12;
constexpr double kToleranceZorder = 5.0;

constexpr const char* kInitialColor = "#27ae60";
constexpr const char* kFinalColor = "#e67e22";
constexpr double kLevelWidthPt = 1.2;
constexpr double kLevelAlpha = 0.8;

// Fractions of the axes, not data units. With the left and top alignment set in `panel`, this pins
// the box's corner to the upper left whatever the data range.
constexpr double kPanelX = 0.012, kPanelY = 0.985;
constexpr double kPanelZorder = 10.0;
constexpr double kRobustPanelFontPt = 8.5;
constexpr double kRobustPanelSpacing = 1.45;
constexpr double kRobustPanelAlpha = 0.92;
constexpr const char* kRobustPanelEdge = "#2980b9";
constexpr double kRobustPanelEdgeWidthPt = 1.2;
constexpr double kRobustPanelPad = 0.55;
constexpr double kCataloguePanelFontPt = 9.0;
constexpr double kCataloguePanelAlpha = 0.9;
constexpr double kCataloguePanelPad = 0.5;

constexpr double kFailureFontPt = 9.0;

constexpr const char* kCycleBandColor = "#e67e22";
constexpr double kCycleBandAlpha = 0.25;
constexpr const char* kCycleMeanColor = "#d35400";
constexpr double kCycleMeanWidthPt = 2.2;

// The conversion in `pattern` must match `Number`: `%zu` for a `std::size_t`, `%f` or `%e` for a
// double. Output beyond 95 bytes is cut, so text of unknown length has to be joined outside this
// function.
template <class Number>
std::string formatted(const char* pattern, Number value) {
    char buf[96];
    std::snprintf(buf, sizeof buf, pattern, value);
    return buf;
}

// Needs a non-empty `x` in time order, because only the first and last elements are read. Dividing
// by kFitSamples - 1 puts the first point on `lo` and the last on `hi`: a span of 0 to 2999 gives
// steps of exactly 1.
std::vector<double> even_times(std::span<const double> x) {
    std::vector<double> t(kFitSamples);
    const double lo = x.front(), hi = x.back();
    for (int i = 0; i < kFitSamples; ++i) t[i] = lo + (hi - lo) * i / (kFitSamples - 1);
    // Rounding could leave the last computed point slightly off `hi`; assigning it makes the curve
    // end exactly at the last measured time.
    t.back() = hi;
    return t;
}

// `x` and `std_dev` must have an entry for each one of `mean`, whose length drives the loop.
void band(figure::Axes& ax, std::span<const double> x, std::span<const double> mean, std::span<const double> std_dev,
          const char* color, double alpha, const std::string& label, double zorder) {
    std::vector<double> low(mean.size()), high(mean.size());
    for (std::size_t i = 0; i < mean.size(); ++i) {
        low[i] = mean[i] - std_dev[i];
        high[i] = mean[i] + std_dev[i];
    }
    figure::FillProps props;
    props.color = color;
    props.alpha = alpha;
    props.label = label;
    props.zorder = zorder;
    ax.fill_between(x, low, high, props);
}

// Divides by n rather than n - 1: for {1, 3} the mean is 2, the squares sum to 2 and the result is
// 1. Empty input returns 0 before the division by the size.
double population_std(std::span<const double> v) {
    if (v.empty()) return 0.0;
    double mean = 0.0;
    for (const double a : v) mean += a;
    mean /= static_cast<double>(v.size());
    double sum = 0.0;
    for (const double a : v) sum += (a - mean) * (a - mean);
    return std::sqrt(sum / static_cast<double>(v.size()));
}

figure::TextProps panel(double font_pt, double pad, const char* edge, double alpha) {
    figure::TextProps p;
    p.font.family = "monospace";
    p.font.size_pt = font_pt;
    p.ha = "left";
    p.va = "top";
    p.coords = figure::Coords::AxesFraction;
    p.zorder = kPanelZorder;
    p.has_box = true;
    p.box.style = "round";
    p.box.pad = pad;
    p.box.facecolor = "white";
    p.box.edgecolor = edge;
    p.box.alpha = alpha;
    return p;
}

void level_line(figure::Axes& ax, double value, const char* color, const std::string& label) {
    figure::LineProps p;
    p.color = color;
    p.linewidth_pt = kLevelWidthPt;
    p.linestyle = ":";
    p.alpha = kLevelAlpha;
    p.label = label;
    ax.axhline(value, p);
}

}  // namespace

void draw_file_average(figure::Axes& ax, std::span<const double> x, std::span<const double> mean,
                       std::span<const double> std_dev, std::size_t n_files, bool show_band) {
    // One file has no spread between files to show, so the band needs at least two even when the
    // caller asks for it.
    if (show_band && n_files > 1) {
        band(ax, x, mean, std_dev, kBandColor, kBandAlpha, formatted("Incerteza ±σ  (n=%zu)", n_files), kBandZorder);
    }
    figure::LineProps p;
    p.color = kMeanColor;
    p.linewidth_pt = kMeanWidthPt;
    p.marker = "o";
    p.markersize_pt = kMeanMarkerPt;
    p.label = formatted("Média  (n=%zu)", n_files);
    p.zorder = kMeanZorder;
    ax.plot(x, mean, p);
}

void draw_thermal_lens_average_fit(figure::Axes& ax, std::span<const double> x, std::span<const double> mean,
                                   const experimental::ThermalLensFit& fit, const std::string& result_text) {
    const std::vector<double> t = even_times(x);
    // The model is evaluated on the even grid with the fitted parameters and must return one value
    // per time, since `curve` is paired with `t` in both the line and the band.
    const std::vector<double> curve = fit.func(t, fit.params);
    figure::LineProps p;
    p.color = kFitColor;
    p.linewidth_pt = kRobustFitWidthPt;
    p.zorder = kFitZorder;
    p.label = formatted("Ajuste LT  (R²=%.5f)", fit.r2);
    ax.plot(t, curve, p);

    // A constant share of the band's half-width, taken from the scatter of the mean. It keeps the
    // band from pinching to nothing where the fit crosses zero, as long as the mean is not
    // constant.
    const double spread = kToleranceFraction * population_std(mean);
    std::vector<double> low(curve.size()), high(curve.size());
    for (std::size_t i = 0; i < curve.size(); ++i) {
        // With a curve value of 2.0 and a standard deviation of 0.4, the half-width is 0.005 * 2.0
        // + 0.005 * 0.4 = 0.012, so the band runs from 1.988 to 2.012.
        const double half = kToleranceFraction * std::abs(curve[i]) + spread;
        low[i] = curve[i] - half;
        high[i] = curve[i] + half;
    }
    figure::FillProps tolerance;
    tolerance.color = kFitColor;
    tolerance.alpha = kToleranceAlpha;
    tolerance.zorder = kToleranceZorder;
    ax.fill_between(t, low, high, tolerance);

    // Looks up a derived quantity by name. A missing key and a value that is not a double both
    // give nullopt, so the matching level line is left out instead of being drawn at a made-up
    // height.
    const auto number = [&](const char* key) -> std::optional<double> {
        const auto* v = experimental::find_derived(fit.extra, key);
        if (!v || !std::holds_alternative<double>(*v)) return std::nullopt;
        return std::get<double>(*v);
    };
    if (const auto i0 = number("I_0")) level_line(ax, *i0, kInitialColor, formatted("I(0)  = %.4e", *i0));
    if (const auto inf = number("I_inf")) level_line(ax, *inf, kFinalColor, formatted("I(∞) = %.4e", *inf));

    figure::TextProps box = panel(kRobustPanelFontPt, kRobustPanelPad, kRobustPanelEdge, kRobustPanelAlpha);
    box.linespacing = kRobustPanelSpacing;
    box.box.linewidth_pt = kRobustPanelEdgeWidthPt;
    ax.text(kPanelX, kPanelY, result_text, box);
}

void draw_catalogue_average_fit(figure::Axes& ax, std::span<const double> x, const experimental::ModelFunction& func,
                                std::span<const double> params, const std::string& model_name, double r2,
                                const std::string& result_text) {
    const std::vector<double> t = even_times(x);
    figure::LineProps p;
    p.color = kFitColor;
    p.linewidth_pt = kCatalogueFitWidthPt;
    p.linestyle = "--";
    p.zorder = kFitZorder;
    // The name is joined as a std::string, so its length is not bound by the buffer in
    // `formatted`; only the R² part goes through it.
    p.label = "Fit: " + model_name + formatted("  R²=%.4f", r2);
    ax.plot(t, func(t, params), p);
    ax.text(kPanelX, kPanelY, result_text, panel(kCataloguePanelFontPt, kCataloguePanelPad, "gray", kCataloguePanelAlpha));
}

void draw_fit_failure(figure::Axes& ax, const std::string& reason) {
    figure::TextProps p;
    p.color = "red";
    p.font.size_pt = kFailureFontPt;
    p.ha = "center";
    p.va = "center";
    // Axes fractions keep the message centred even when no data has set the axis limits.
    p.coords = figure::Coords::AxesFraction;
    ax.text(0.5, 0.5, "Ajuste falhou:\n" + reason, p);
}

void draw_cycle_average(figure::Axes& ax, std::span<const double> t, std::span<const double> mean,
                        std::span<const double> std_dev, std::size_t n_cycles, bool show_band) {
    // Same rule as for files: a single cycle gets no band.
    if (show_band && n_cycles > 1) {
        band(ax, t, mean, std_dev, kCycleBandColor, kCycleBandAlpha, formatted("±σ  (n=%zu ciclos)", n_cycles),
             kBandZorder);
    }
    figure::LineProps p;
    p.color = kCycleMeanColor;
    p.linewidth_pt = kCycleMeanWidthPt;
    p.label = formatted("Média  (n=%zu ciclos)", n_cycles);
    ax.plot(t, mean, p);
}

}  // namespace velorim::plot
