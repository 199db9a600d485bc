/*
 * Draws finished batch results: sample overlays, a calibration line, a parameter table and stacked
 * spectra. Nothing is fitted here, but the overlay evaluates each sample's stored model to trace a
 * smooth curve. Colours that come with the data are checked and replaced when unreadable, whereas
 * the table parses its colours before it changes the axes. The overlay also writes the colour it
 * used back into each sample, so it is the one renderer that changes its input.
 */
#include "plot/plot_engine.h"

#include <algorithm>
#include <cstdio>

#include "core/batch/batch_engine.h"
#include "figure/axes.h"
#include "figure/colors.h"
#include "figure/errorbar.h"
#include "figure/legend.h"
#include "figure/table.h"
#include "figure/text.h"
#include "plot/sampling.h"

namespace velorim::plot {

namespace {

// Overlay of the samples.
constexpr double kDataAlpha = 0.9;
constexpr double kDataZorder = 3.0;
// Higher than the data's 3, so a fit stays above the points of samples plotted after it.
constexpr double kFitZorder = 6.0;
constexpr std::size_t kFitSamples = 1500;
constexpr std::size_t kMarkersPerCurve = 25;
constexpr const char* kFitLegendText = "Ajuste teórico";

// Calibration line.
constexpr const char* kPointFallback = "#2c3e50";
constexpr double kPointZorder = 5.0;
constexpr double kCalibrationLineZorder = 4.0;
constexpr double kCalibrationLineWidth = 2.0;
constexpr double kErrorCapPt = 4.0;
constexpr const char* kPointsLabel = "Dados";
constexpr const char* kLineLabel = "Ajuste Linear";
constexpr double kEquationX = 0.04, kEquationY = 0.96;
constexpr double kEquationFontPt = 10.0;
constexpr double kEquationPad = 0.4;
constexpr double kEquationBoxAlpha = 0.9;
constexpr double kResultBoxZorder = 10.0;

// Parameter table.
constexpr double kTitleExtraPt = 3.0;
constexpr double kTitlePadPt = 12.0;
constexpr double kRowScale = 1.6;
constexpr const char* kCellEdge = "#c9d6e0";

// Stacked spectra.
constexpr const char* kEndLabelGap = "  ";
constexpr double kEndLabelFontPt = 8.0;

// Every batch legend.
constexpr double kLegendFontPt = 9.0;
constexpr double kLegendFrameAlpha = 0.9;

figure::LegendOptions batch_legend(const std::string& loc = "best") {
    figure::LegendOptions options;
    options.loc = loc;
    options.fontsize_pt = kLegendFontPt;
    options.framealpha = kLegendFrameAlpha;
    return options;
}

// Indices wrap round the palette, so the first index past its end gets the first colour again.
std::string palette_colour(std::size_t i) {
    return std::string(PlotEngine::BATCH_PALETTE[i % PlotEngine::BATCH_PALETTE.size()]);
}

// A text the colour reader refuses would stop the whole figure half drawn; it counts as no
// colour, and the fallback stands in for it.
std::string drawable_or(const std::optional<std::string>& colour, const std::string& fallback) {
    if (colour && !colour->empty() && figure::try_parse_color(*colour)) return *colour;
    return fallback;
}

std::string drawable_or_palette(const std::optional<std::string>& colour, std::size_t i) {
    return drawable_or(colour, palette_colour(i));
}

// The table's title, kept a fixed distance above the table's top edge. An axes title would sit
// above the axes box, which a table of many rows overflows, and the two would overlap.
class TableTitle : public figure::Text {
public:
    TableTitle(std::string text, const figure::TextProps& props, std::weak_ptr<figure::Table> table)
        : figure::Text(0.5, 1.0, std::move(text), props), table_(std::move(table)) {}

    // The position is worked out at every draw, because the table's extent can change with the
    // layout. Device y grows downwards, so subtracting the padding from the top edge moves the
    // title up. If the table is gone or its extent is empty, the top of the axes box is used
    // instead. Without axes the last position stands.
    void draw(figure::RenderContext& ctx) override {
        if (axes() != nullptr) {
            const QRectF box = axes()->device_box();
            const auto table = table_.lock();
            const double top = table && !table->extent().isEmpty() ? table->extent().top() : box.top();
            const QPointF anchor(box.center().x(), top - ctx.px(kTitlePadPt));
            const QPointF at = axes()->device_to_axes_fraction(anchor);
            set_position(at.x(), at.y());
        }
        figure::Text::draw(ctx);
    }

private:
    // Held weakly so that the title does not keep the table alive; draw locks it only while
    // reading the extent.
    std::weak_ptr<figure::Table> table_;
};

}  // namespace

figure::Axes& PlotEngine::plot_batch_overlay(figure::Axes& ax, std::span<batch::SampleResult> samples, bool show_fit,
                                             double lw, const std::string& marker, std::optional<int> markevery,
                                             double fit_lw) const {
    bool any_fit = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        batch::SampleResult& sample = samples[i];
        // An absent or empty colour takes the palette entry for this index. The outcome of
        // _safe_data_color is checked once more on the next line and falls back to the same entry,
        // so a sample's fallback colour depends only on its position.
        const std::string own = sample.color && !sample.color->empty() ? *sample.color : palette_colour(i);
        const std::string colour = drawable_or_palette(_safe_data_color(own), i);
        // The caller's sample receives the colour really drawn, which lets other output match the
        // curve. This is why the span is not const.
        sample.color = colour;

        figure::LineProps data;
        data.color = colour;
        data.linewidth_pt = lw;
        data.marker = marker;
        // Without a given step, the marker spacing aims at about 25 markers: 1000 points give 1000
        // / 25 = 40, so every 40th point is marked. Fewer than 25 points divide to 0, which is
        // raised to 1 to mark them all.
        data.markevery = markevery ? *markevery
                                   : std::max<int>(1, static_cast<int>(sample.x.size() / kMarkersPerCurve));
        data.alpha = kDataAlpha;
        data.zorder = kDataZorder;
        data.label = sample.label;
        ax.plot(sample.x, sample.y, data);

        // Only the fit is skipped here, as the data is already drawn. The test for empty x also
        // protects the front() and back() calls below.
        if (!show_fit || !sample.func || !sample.popt || sample.x.empty()) continue;
        // The fit runs from the first x to the last as stored, so it spans the data only when x is
        // in order. Its own even spacing keeps the curve smooth even when the sample has few
        // points.
        const auto fit_x = linspace(sample.x.front(), sample.x.back(), kFitSamples);
        const auto fit_y = (*sample.func)(fit_x, *sample.popt);
        figure::LineProps fit;
        fit.color = std::string(FIT_RED);
        fit.linewidth_pt = fit_lw;
        fit.zorder = kFitZorder;
        ax.plot(fit_x, fit_y, fit);
        any_fit = true;
    }
    if (any_fit) {
        // One entry stands for every fit; it draws nothing and sits with the fits, after the data.
        figure::LineProps handle;
        handle.color = std::string(FIT_RED);
        handle.linewidth_pt = fit_lw;
        handle.zorder = kFitZorder;
        handle.label = kFitLegendText;
        ax.plot(std::span<const double>{}, std::span<const double>{}, handle);
    }
    ax.legend(batch_legend());
    return ax;
}

figure::Axes& PlotEngine::plot_calibration(figure::Axes& ax, const batch::CalibrationRecord& calib,
                                           const std::string& color, const std::string& point_color,
                                           bool show_equation, const std::string& ylabel, const std::string& marker,
                                           double markersize) const {
    // The two fallbacks differ so that line and points stay distinguishable when neither colour
    // can be read.
    const std::string line_colour = drawable_or(color, std::string(FIT_RED));
    const std::string points_colour = drawable_or(_safe_data_color(point_color), kPointFallback);

    // Both branches fill this base pointer so that one legend call serves either kind of artist.
    // It does not own the artist: the shared pointer returned by the axes ends with its statement,
    // so the axes must keep the artist alive.
    figure::Artist* points = nullptr;
    if (calib.errors) {
        figure::ErrorBarProps bars;
        bars.color = points_colour;
        bars.marker = marker;
        bars.markersize_pt = markersize;
        bars.linestyle = "";
        bars.capsize_pt = kErrorCapPt;
        bars.zorder = kPointZorder;
        bars.label = kPointsLabel;
        points = ax.errorbar(calib.x, calib.y, *calib.errors, bars).get();
    } else {
        figure::LineProps dots;
        dots.color = points_colour;
        dots.linestyle = "";
        dots.marker = marker;
        dots.markersize_pt = markersize;
        dots.zorder = kPointZorder;
        dots.label = kPointsLabel;
        points = ax.plot(calib.x, calib.y, dots).get();
    }

    figure::LineProps line;
    line.color = line_colour;
    line.linewidth_pt = kCalibrationLineWidth;
    line.zorder = kCalibrationLineZorder;
    line.label = kLineLabel;
    auto fitted = ax.plot(calib.fit_x, calib.fit_y, line);

    // Category names go on as tick labels at the calibration x values. An absent or empty list
    // leaves the ticks as they are.
    if (calib.categories && !calib.categories->empty()) ax.set_xticks(calib.x, *calib.categories);
    ax.set_ylabel(ylabel);

    if (show_equation) {
        char r2[64];
        // An r2 of 0.99876 prints as "R² = 0.9988". The size limit makes an extremely long number
        // come out cut short instead of running past the buffer.
        std::snprintf(r2, sizeof r2, "R² = %.4f", calib.r2);
        figure::TextProps box;
        box.font.family = "monospace";
        box.font.size_pt = kEquationFontPt;
        box.ha = "left";
        box.va = "top";
        // Axes fractions pin the box near the upper left corner whatever the data limits are. With
        // left and top alignment it grows right and down from (0.04, 0.96), so a longer equation
        // does not push it out over the top or left edge.
        box.coords = figure::Coords::AxesFraction;
        box.zorder = kResultBoxZorder;
        box.has_box = true;
        box.box.style = "round";
        box.box.pad = kEquationPad;
        box.box.facecolor = "white";
        box.box.edgecolor = "gray";
        box.box.alpha = kEquationBoxAlpha;
        ax.text(kEquationX, kEquationY, calib.equation + "\n" + r2, box);
    }
    // The points lead the legend although the line is drawn beneath them.
    ax.legend({points, fitted.get()}, {kPointsLabel, kLineLabel}, batch_legend());
    return ax;
}

std::shared_ptr<figure::Table> PlotEngine::plot_table(figure::Axes& ax, const std::vector<std::string>& headers,
                                                      const std::vector<std::vector<std::string>>& rows,
                                                      const std::optional<std::string>& title,
                                                      const std::string& header_color, const std::string& header_text,
                                                      const std::array<std::string, 2>& row_colors, double fontsize,
                                                      const std::string& title_color) const {
    // All colours are parsed before the axis is switched off, so an unreadable one fails with the
    // axes untouched. The title colour must be readable even when no title is given.
    const QColor header_face = figure::parse_color(header_color);
    const QColor header_ink = figure::parse_color(header_text);
    const QColor row_faces[2] = {figure::parse_color(row_colors[0]), figure::parse_color(row_colors[1])};
    const QColor edge = figure::parse_color(kCellEdge);
    const QColor title_ink = figure::parse_color(title_color);

    ax.set_axis_off(true);

    figure::TableProps props;
    props.fontsize_pt = fontsize;
    props.row_scale = kRowScale;
    props.align = "center";
    auto table = ax.table(headers, rows, props);
    if (title) {
        figure::TextProps heading;
        heading.font.size_pt = fontsize + kTitleExtraPt;
        heading.font.bold = true;
        heading.color = figure::to_hex(title_ink);
        heading.ha = "center";
        // Bottom alignment makes the text grow upwards from its anchor, away from the table.
        heading.va = "bottom";
        // TableTitle::draw stores its position as axes fractions, so these coordinates must stay;
        // under any other system the numbers would be misread.
        heading.coords = figure::Coords::AxesFraction;
        heading.zorder = table->zorder();  // drawn after the table, whose top it follows
        ax.add(std::make_shared<TableTitle>(*title, heading, table));
    }
    const int first_data_row = table->has_header() ? 1 : 0;
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->cols(); ++c) {
            figure::TableCell& cell = table->cell(r, c);
            cell.edge = edge;
            if (r < first_data_row) {
                cell.face = header_face;
                cell.text_color = header_ink;
                cell.bold = true;
            } else {
                // Counting starts at the first data row, so the first colour always leads: with a
                // header, row 1 gives (1 - 1) % 2 = 0 and row 2 gives 1. Without one, row 0 gives
                // 0.
                cell.face = row_faces[(r - first_data_row) % 2];
                cell.bold = c == 0;
            }
        }
    }
    return table;
}

figure::Axes& PlotEngine::plot_spectra_stack(figure::Axes& ax, std::span<const batch::StackedSpectrum> stacked,
                                             double lw, bool show_offset_label) const {
    for (std::size_t i = 0; i < stacked.size(); ++i) {
        const batch::StackedSpectrum& spectrum = stacked[i];
        const std::string colour = drawable_or_palette(spectrum.color, i);
        figure::LineProps curve;
        curve.color = colour;
        curve.linewidth_pt = lw;
        curve.label = spectrum.label;
        ax.plot(spectrum.x, spectrum.y_shifted, curve);

        // The end label needs a point that has both coordinates. With 100 x values and 98 heights,
        // n is 98 and the label sits at index 97; with n at 0, n - 1 would wrap round, so the
        // label is skipped.
        const std::size_t n = std::min(spectrum.x.size(), spectrum.y_shifted.size());
        if (!show_offset_label || n == 0) continue;
        figure::TextProps end;
        end.font.size_pt = kEndLabelFontPt;
        end.color = colour;
        end.ha = "left";
        end.va = "center";
        ax.text(spectrum.x[n - 1], spectrum.y_shifted[n - 1], kEndLabelGap + spectrum.label, end);
    }
    // The curves are drawn at shifted heights, so numbers on this axis would not read as the
    // spectra's own values.
    ax.yaxis().ticks_visible = false;
    ax.yaxis().labels_visible = false;
    ax.legend(batch_legend("upper left"));
    return ax;
}

}  // namespace velorim::plot
