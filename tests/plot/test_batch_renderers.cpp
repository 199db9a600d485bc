/*
 * Checks how PlotEngine turns batch results into artists on an Axes: overlaid curves with fits, a
 * calibration line, a parameter table and stacked spectra. Each test builds small inputs, calls
 * one plotting method, then looks the artists up by type or label and compares their properties.
 * Some tests also render the figure, either to show that odd input still draws or because extents
 * and axis limits are examined after drawing. The overlay writes the chosen colours back into the
 * samples, so later figures depend on earlier calls.
 */
#include "plot/plot_engine.h"

#include "core/batch/batch_engine.h"
#include "figure/axes.h"
#include "figure/colors.h"
#include "figure/errorbar.h"
#include "figure/export.h"
#include "figure/figure.h"
#include "figure/legend.h"
#include "figure/table.h"
#include "figure/text.h"
#include "base/error.h"
#include "support/artist_lookup.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

using namespace velorim;
using batch::SampleResult;
using figure::Line2D;

namespace {

std::vector<double> ramp(std::size_t n, double step = 1.0) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<double>(i) * step;
    return v;
}

// The curve is sin(x) at steps of 0.5, so 30 points reach x = 14.5. Zero points give empty x and
// y, and an omitted colour leaves the field unset so that the palette decides.
SampleResult sample(const std::string& label, std::size_t n = 30, std::optional<std::string> colour = std::nullopt) {
    SampleResult s;
    s.label = label;
    s.x = ramp(n, 0.5);
    for (double x : s.x) s.y.push_back(std::sin(x));
    s.color = std::move(colour);
    return s;
}

// A straight-line fit y = a·x + b attached to the sample.
void fit_line(SampleResult& s, double a, double b) {
    s.model = "Linear";
    s.func = experimental::model_by_name("Linear");
    // The parameters go in the order slope, intercept; the check of the drawn curve relies on it.
    s.popt = std::vector<double>{a, b};
}

// The line drawn for a label (data lines carry their sample's label).
Line2D* line_labelled(const figure::Axes& ax, const std::string& label) { return test_support::labelled<Line2D>(ax, label); }

// Fit curves carry no label, which is how the tests tell them from data lines.
std::vector<Line2D*> unlabelled_lines(const figure::Axes& ax) {
    std::vector<Line2D*> out;
    for (Line2D* l : ax.artists_of<Line2D>())
        if (l->label().empty()) out.push_back(l);
    return out;
}

std::string hex(const QColor& c) { return figure::to_hex(c); }

// A fresh engine, figure and axes for each test. The reference ax is initialised from fig, so fig
// has to be declared before it. The aliases below only give each group of tests its own suite
// name.
struct BatchFixture : ::testing::Test {
    plot::PlotEngine engine;
    figure::Figure fig;
    figure::Axes& ax = fig.add_subplot(1, 1, 0);
};

using BatchOverlay = BatchFixture;
using BatchCalibration = BatchFixture;
using BatchTable = BatchFixture;
using BatchSpectraStack = BatchFixture;

}  // namespace

TEST_F(BatchOverlay, ColoursCycleThePaletteNeverTurnRedAndStayWithTheSample) {
    std::vector<SampleResult> samples;
    // Eleven samples are one more than the ten palette entries, which makes the wrap-around
    // visible at index 10.
    for (int i = 0; i < 11; ++i) samples.push_back(sample(std::string("s") + std::to_string(i)));
    samples.push_back(sample("vermelho", 30, "red"));
    samples.push_back(sample("ajuste", 30, "#e74c3c"));
    samples.push_back(sample("marinho", 30, "navy"));
    samples.push_back(sample("inválida", 30, "não é cor"));
    samples.push_back(sample("vazia", 30, ""));
    engine.plot_batch_overlay(ax, samples);

    // Automatic colours follow the sample's index modulo ten, so index 14 takes entry 4 and index
    // 15 entry 5. A given red, including the fit colour #e74c3c, is replaced by blue, while navy
    // is kept as written.
    const struct {
        std::size_t index;
        const char* colour;
    } cases[] = {
        {0, "#f1c40f"}, {1, "#e91e63"},  // pink keeps its blue above 0.35
        {9, "#2980b9"}, {10, "#f1c40f"}, // the eleventh starts the palette again
        {11, "#2980b9"}, {12, "#2980b9"}, {13, "navy"},
        {14, "#7f8c8d"},  // a text that is no colour takes its palette entry
        {15, "#3498db"},  // an empty colour is no colour
    };
    for (const auto& c : cases) {
        const SampleResult& s = samples[c.index];
        // The engine has filled in the colour of the caller's own sample; this write-back is what
        // keeps colours stable between figures.
        ASSERT_TRUE(s.color) << s.label;
        EXPECT_EQ(*s.color, c.colour) << s.label;
        const Line2D* line = line_labelled(ax, s.label);
        ASSERT_NE(line, nullptr) << s.label;
        EXPECT_EQ(line->color(), figure::parse_color(c.colour)) << s.label;
    }

    // A second figure draws each sample in the colour it was given the first time.
    figure::Figure again;
    auto& second = again.add_subplot(1, 1, 0);
    // Position alone would give these copies the first and second palette entries, so a yellow or
    // pink in the wrong place would show that the stored colour had been ignored.
    std::vector<SampleResult> reordered{samples[11], samples[0]};
    engine.plot_batch_overlay(second, reordered);
    EXPECT_EQ(hex(line_labelled(second, "vermelho")->color()), "#2980b9");
    EXPECT_EQ(hex(line_labelled(second, "s0")->color()), "#f1c40f");
}

TEST_F(BatchOverlay, DataLinesAreWideTranslucentAndBelowTheFits) {
    std::vector<SampleResult> samples{sample("a", 40), sample("b", 40)};
    fit_line(samples[0], 2.0, -1.0);
    // The two widths differ on purpose: 3.0 belongs to the data lines and 1.2 to the fit curve, so
    // swapping the arguments would be noticed.
    engine.plot_batch_overlay(ax, samples, true, 3.0, "o", std::nullopt, 1.2);

    const Line2D* data = line_labelled(ax, "a");
    ASSERT_NE(data, nullptr);
    EXPECT_DOUBLE_EQ(data->linewidth_pt(), 3.0);
    EXPECT_DOUBLE_EQ(data->alpha(), 0.9);
    EXPECT_DOUBLE_EQ(data->zorder(), 3.0);
    EXPECT_EQ(data->linestyle(), "-");
    EXPECT_EQ(data->marker(), "o");
    EXPECT_EQ(data->xdata(), samples[0].x);

    const auto fits = unlabelled_lines(ax);
    ASSERT_EQ(fits.size(), 1u);  // only the fitted sample gets a curve
    const Line2D* fit = fits.front();
    EXPECT_EQ(hex(fit->color()), "#e74c3c");
    EXPECT_DOUBLE_EQ(fit->linewidth_pt(), 1.2);
    EXPECT_DOUBLE_EQ(fit->alpha(), 1.0);
    EXPECT_GT(fit->zorder(), data->zorder());
    // The fit is drawn on its own dense grid of 1500 points, not on the 40 sample positions, but
    // it covers the same range from 0 to 19.5.
    ASSERT_EQ(fit->xdata().size(), 1500u);
    EXPECT_DOUBLE_EQ(fit->xdata().front(), samples[0].x.front());
    EXPECT_DOUBLE_EQ(fit->xdata().back(), samples[0].x.back());
    // A stride of 299 checks six points, from index 0 to 1495, against y = 2x − 1.
    for (std::size_t i = 0; i < fit->xdata().size(); i += 299)
        EXPECT_NEAR(fit->ydata()[i], 2.0 * fit->xdata()[i] - 1.0, 1e-12);
}

TEST_F(BatchOverlay, AllFitsShareOneLegendEntryAfterTheSamples) {
    // The shared entry depends on two conditions together: at least one sample has a fit, and fits
    // are shown. The last case has five fits but hides them, so no entry may appear.
    const struct {
        int fitted;
        bool show_fit;
        std::vector<std::string> legend;
    } cases[] = {
        {5, true, {"s0", "s1", "s2", "s3", "s4", "Ajuste teórico"}},
        {1, true, {"s0", "s1", "s2", "s3", "s4", "Ajuste teórico"}},
        {0, true, {"s0", "s1", "s2", "s3", "s4"}},
        {5, false, {"s0", "s1", "s2", "s3", "s4"}},
    };
    for (const auto& c : cases) {
        figure::Figure f;
        auto& a = f.add_subplot(1, 1, 0);
        std::vector<SampleResult> samples;
        for (int i = 0; i < 5; ++i) {
            samples.push_back(sample(std::string("s") + std::to_string(i)));
            // Only the first c.fitted samples receive a fit, each with a different intercept.
            if (i < c.fitted) fit_line(samples.back(), 1.0, static_cast<double>(i));
        }
        engine.plot_batch_overlay(a, samples, c.show_fit, 2.6, "", std::nullopt, 1.9);
        const figure::Legend* legend = a.get_legend();
        ASSERT_NE(legend, nullptr);
        EXPECT_EQ(legend->texts(), c.legend) << c.fitted << " " << c.show_fit;
        EXPECT_DOUBLE_EQ(legend->options().fontsize_pt, 9.0);
        EXPECT_DOUBLE_EQ(legend->options().framealpha, 0.9);
        if (c.legend.back() == "Ajuste teórico") {
            const auto* handle = dynamic_cast<const Line2D*>(legend->handles().back());
            ASSERT_NE(handle, nullptr);
            EXPECT_EQ(hex(handle->color()), "#e74c3c");
            EXPECT_DOUBLE_EQ(handle->linewidth_pt(), 1.9);
            // The handle has no points: it exists only to represent the fits in the legend and is
            // not one of the drawn curves.
            EXPECT_TRUE(handle->xdata().empty());
        }
    }
}

TEST_F(BatchOverlay, MarkersEveryTwentyFifthOfTheCurveUnlessGiven) {
    // The expected step is the point count divided by 25 in whole numbers, but not below 1: 24
    // gives 0 and becomes 1, 1001 gives 40. An explicit value, as in the last case, is used
    // unchanged.
    const struct {
        std::size_t points;
        std::optional<int> markevery;
        int expected;
    } cases[] = {
        {24, std::nullopt, 1}, {25, std::nullopt, 1}, {100, std::nullopt, 4},
        {1001, std::nullopt, 40}, {1, std::nullopt, 1}, {100, 7, 7},
    };
    for (const auto& c : cases) {
        figure::Figure f;
        auto& a = f.add_subplot(1, 1, 0);
        std::vector<SampleResult> samples{sample("s", c.points)};
        engine.plot_batch_overlay(a, samples, true, 2.6, "s", c.markevery);
        EXPECT_EQ(line_labelled(a, "s")->markevery(), c.expected) << c.points;
    }
}

TEST_F(BatchOverlay, SamplesWithoutPointsOrWithOnePointStillDraw) {
    std::vector<SampleResult> samples{sample("vazia", 0), sample("um", 1)};
    // Both samples also get a fit, so the fit curve has to cope with an empty range and with a
    // range of zero width.
    fit_line(samples[0], 1.0, 0.0);
    fit_line(samples[1], 1.0, 0.0);
    engine.plot_batch_overlay(ax, samples);
    ASSERT_NE(line_labelled(ax, "um"), nullptr);
    // The empty sample still uses up the first palette entry, so the single point is drawn in the
    // second.
    EXPECT_EQ(hex(line_labelled(ax, "um")->color()), "#e91e63");
    EXPECT_FALSE(figure::render_image(fig, 50).isNull());
}

TEST_F(BatchCalibration, PointsAboveTheLineWithEquationAndCategories) {
    // With categories given, the values sit at x = 0, 1, 2 and 3, which the tick positions checked
    // below confirm.
    const auto calib = batch::BatchEngine::calibration(std::vector<double>{1.0, 3.5, 5.0, 7.5},
                                                       std::vector<std::string>{"A", "B", "C", "D"});
    engine.plot_calibration(ax, calib, std::string(plot::PlotEngine::FIT_RED), "#2c3e50", true, "θ (rad)");

    const Line2D* points = line_labelled(ax, "Dados");
    const Line2D* line = line_labelled(ax, "Ajuste Linear");
    ASSERT_NE(points, nullptr);
    ASSERT_NE(line, nullptr);
    // An empty line style means markers only, so the measured points are not joined.
    EXPECT_EQ(points->linestyle(), "");
    EXPECT_EQ(points->marker(), "s");
    EXPECT_DOUBLE_EQ(points->markersize_pt(), 8.0);
    EXPECT_EQ(hex(points->color()), "#2c3e50");
    EXPECT_EQ(points->ydata(), calib.y);
    EXPECT_EQ(hex(line->color()), "#e74c3c");
    EXPECT_DOUBLE_EQ(line->linewidth_pt(), 2.0);
    EXPECT_EQ(line->linestyle(), "-");
    // The fitted line must lie under the points so that it does not cover them.
    EXPECT_LT(line->zorder(), points->zorder());
    EXPECT_EQ(line->xdata(), calib.fit_x);

    // The positions are optional and are dereferenced next, so the test has to stop here if they
    // are missing.
    ASSERT_TRUE(ax.xaxis().fixed_ticks);
    EXPECT_EQ(*ax.xaxis().fixed_ticks, (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(*ax.xaxis().fixed_labels, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(ax.yaxis().label, "θ (rad)");

    const auto texts = ax.artists_of<figure::Text>();
    ASSERT_EQ(texts.size(), 1u);
    const figure::Text& box = *texts.front();
    // For y = 1, 3.5, 5, 7.5 the slope is 10.5/5 = 2.1 and the intercept 4.25 − 2.1·1.5 = 1.1. The
    // residuals ∓0.1 and ±0.3 sum to 0.20 in squares against 22.25, so R² = 0.9910.
    EXPECT_EQ(box.text(), "y = 2.1·x + 1.1\nR² = 0.9910");
    EXPECT_EQ(box.props().coords, figure::Coords::AxesFraction);
    // The position is a fraction of the axes, and with left and top alignment it pins the box
    // inside the upper left corner whatever the data limits are.
    EXPECT_DOUBLE_EQ(box.x(), 0.04);
    EXPECT_DOUBLE_EQ(box.y(), 0.96);
    EXPECT_EQ(box.props().ha, "left");
    EXPECT_EQ(box.props().va, "top");
    EXPECT_EQ(box.props().font.family, "monospace");
    EXPECT_DOUBLE_EQ(box.props().font.size_pt, 10.0);
    EXPECT_TRUE(box.props().has_box);
    EXPECT_EQ(box.props().box.style, "round");
    EXPECT_DOUBLE_EQ(box.props().box.pad, 0.4);
    EXPECT_EQ(box.props().box.edgecolor, "gray");
    EXPECT_DOUBLE_EQ(box.props().box.alpha, 0.9);
    EXPECT_GT(box.zorder(), points->zorder());

    ASSERT_NE(ax.get_legend(), nullptr);
    EXPECT_EQ(ax.get_legend()->texts(), (std::vector<std::string>{"Dados", "Ajuste Linear"}));
}

TEST_F(BatchCalibration, EqualValuesDrawAFlatLineWithRSquaredOne) {
    const auto calib = batch::BatchEngine::calibration(std::vector<double>{5.0, 5.0});
    engine.plot_calibration(ax, calib);
    // Equal values have no scatter, so R² would be 0/0; since the flat line passes through both
    // points, 1 is shown.
    EXPECT_EQ(ax.artists_of<figure::Text>().front()->text(), "y = 0·x + 5\nR² = 1.0000");
    const Line2D* line = line_labelled(ax, "Ajuste Linear");
    for (double y : line->ydata()) EXPECT_DOUBLE_EQ(y, 5.0);
    EXPECT_FALSE(ax.xaxis().fixed_ticks);  // no categories: the numeric ticks stay
    EXPECT_EQ(ax.yaxis().label, "Parâmetro");

    ASSERT_FALSE(figure::render_image(fig, 50).isNull());
    // Limits are read after rendering. They must open up on both sides of 5, because a flat line
    // would otherwise leave an axis of zero height.
    const auto [lo, hi] = ax.ylim();
    EXPECT_LT(lo, 5.0);
    EXPECT_GT(hi, 5.0);
}

TEST_F(BatchCalibration, GapsAndMismatchedCategoriesStillDraw) {
    const double nan = std::nan("");
    // The cases combine a NaN value with too few categories, too many categories with a single
    // error for three values, and an empty category list with a NaN error.
    const struct {
        std::vector<double> values;
        std::optional<std::vector<std::string>> categories;
        std::optional<std::vector<double>> errors;
    } cases[] = {
        {{1.0, nan, 3.0, 4.0}, std::vector<std::string>{"a", "b"}, std::nullopt},
        {{1.0, 2.0, 3.0}, std::vector<std::string>{"a", "b", "c", "d", "e"}, std::vector<double>{0.1}},
        {{1.0, 2.0}, std::vector<std::string>{}, std::vector<double>{nan, 0.2}},
    };
    for (const auto& c : cases) {
        figure::Figure f;
        auto& a = f.add_subplot(1, 1, 0);
        engine.plot_calibration(a, batch::BatchEngine::calibration(c.values, c.categories, c.errors));
        // Fixed ticks appear whenever the category list is present and not empty, even if its
        // length differs from the number of values.
        EXPECT_EQ(a.xaxis().fixed_ticks.has_value(), c.categories && !c.categories->empty());
        const QImage image = figure::render_image(f, 50);
        EXPECT_FALSE(image.isNull());
    }
}

TEST_F(BatchCalibration, ErrorBarsCarryThePointsAndColoursFollowTheRedRule) {
    // Only the points are subject to the red rule: the fit line may stay #e74c3c while red points
    // turn blue. Empty or unreadable names fall back to the defaults, red for the line and dark
    // blue-grey for the points.
    const struct {
        std::string line_colour, point_colour;
        const char* drawn_line;
        const char* drawn_points;
    } cases[] = {
        {"#e74c3c", "red", "#e74c3c", "#2980b9"},
        {"", "", "#e74c3c", "#2c3e50"},
        {"navy", "#16a085", "#000080", "#16a085"},
        {"nenhuma", "nenhuma", "#e74c3c", "#2c3e50"},  // unreadable colours count as none
    };
    for (const auto& c : cases) {
        figure::Figure f;
        auto& a = f.add_subplot(1, 1, 0);
        const auto calib = batch::BatchEngine::calibration(std::vector<double>{2.0, 3.0, 5.0}, std::nullopt,
                                                           std::vector<double>{0.1, 0.2, 0.3});
        // The final false switches the equation off, which is why no text may be found on these
        // axes.
        engine.plot_calibration(a, calib, c.line_colour, c.point_colour, false);
        const auto bars = a.artists_of<figure::ErrorBar>();
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(bars.front()->label(), "Dados");
        EXPECT_DOUBLE_EQ(bars.front()->zorder(), 5.0);
        EXPECT_EQ(hex(bars.front()->color()), c.drawn_points) << c.point_colour;
        // With errors present the ErrorBar artist draws the points itself, so a separate line with
        // the same label would draw them twice.
        EXPECT_EQ(line_labelled(a, "Dados"), nullptr);
        EXPECT_EQ(hex(line_labelled(a, "Ajuste Linear")->color()), c.drawn_line) << c.line_colour;
        EXPECT_TRUE(a.artists_of<figure::Text>().empty());
        EXPECT_EQ(a.get_legend()->texts(), (std::vector<std::string>{"Dados", "Ajuste Linear"}));
    }
}

TEST_F(BatchTable, DarkBoldHeaderAlternatingRowsAndBoldLabels) {
    const std::vector<std::string> headers{"Amostra", "θ", "R²"};
    const std::vector<std::vector<std::string>> rows{
        {"a", "0.1000", "0.9990"}, {"b", "0.2000", "0.9980"}, {"c", "—", "—"}};
    auto table = engine.plot_table(ax, headers, rows, std::string("Parâmetros de Ajuste por Amostra"));

    EXPECT_TRUE(ax.axis_off());
    EXPECT_DOUBLE_EQ(table->props().fontsize_pt, 11.0);
    EXPECT_DOUBLE_EQ(table->props().row_scale, 1.6);
    EXPECT_EQ(table->props().align, "center");
    // Row 0 is the header, so three data rows make four; the data loop below starts at 1 for that
    // reason.
    ASSERT_EQ(table->rows(), 4);

    const QColor header = figure::parse_color("#1a2a3a");
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(table->cell(0, c).text, headers[c]);
        EXPECT_EQ(table->cell(0, c).face, header);
        EXPECT_EQ(table->cell(0, c).text_color, QColor(Qt::white));
        EXPECT_TRUE(table->cell(0, c).bold);
        for (int r = 0; r < 4; ++r) EXPECT_EQ(hex(table->cell(r, c).edge), "#c9d6e0");
    }
    // Shading alternates from the first data row and leaves the header out of the count, so rows 1
    // and 3 share a colour.
    const char* faces[] = {"#ffffff", "#eef3f7", "#ffffff"};
    for (int r = 1; r <= 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(hex(table->cell(r, c).face), faces[r - 1]) << r << "," << c;
            // Bold in the data rows is limited to the first column, which holds the sample names.
            EXPECT_EQ(table->cell(r, c).bold, c == 0) << r << "," << c;
            EXPECT_EQ(table->cell(r, c).text_color, QColor(Qt::black));
        }
    }
}

TEST_F(BatchTable, TitleStaysTwelvePointsAboveTheTableHoweverTallItIs) {
    const struct {
        int rows;
        double axes_height;  // figure fraction
    } cases[] = {{3, 0.8}, {12, 0.15}};
    // The second case puts thirteen rows, header included, into axes 0.15 · 7 = 1.05 inches high.
    // That is 75.6 points, too little for thirteen lines of 11 point text, so the title has to
    // follow the table and not the axes.
    for (const auto& c : cases) {
        figure::Figure f(10.0, 7.0, 100.0);
        auto& a = f.add_axes(figure::Box{0.1, 0.1, 0.8, c.axes_height});
        std::vector<std::vector<std::string>> rows(c.rows, {"amostra", "1.0000"});
        auto table = engine.plot_table(a, {"Amostra", "A"}, rows, std::string("Parâmetros"));
        const auto texts = a.artists_of<figure::Text>();
        ASSERT_EQ(texts.size(), 1u);
        const figure::Text& title = *texts.front();
        EXPECT_EQ(title.text(), "Parâmetros");
        EXPECT_TRUE(title.props().font.bold);
        EXPECT_DOUBLE_EQ(title.props().font.size_pt, 14.0);
        EXPECT_EQ(hex(figure::parse_color(title.props().color)), "#1a2a3a");

        // The extents compared below are taken after this drawing at 100 dpi, so they are in its
        // pixels.
        ASSERT_FALSE(figure::render_image(f, 100.0).isNull());
        const double gap_px = table->extent().top() - title.extent().bottom();
        // Image y grows downwards, so the gap is the table's top minus the title's bottom: 12
        // points are 12/72 · 100 ≈ 16.7 pixels.
        EXPECT_NEAR(gap_px, 12.0 / 72.0 * 100.0, 0.5) << c.rows;
        EXPECT_NEAR(title.extent().center().x(), table->extent().center().x(), 1.0);
    }
}

TEST_F(BatchTable, ColoursAndSizeComeFromTheCaller) {
    // The title is nullopt here, so the axes must hold no text; the two row colours replace the
    // default pair in the same alternation.
    auto table = engine.plot_table(ax, {"Amostra", "A"}, {{"x", "1"}, {"y", "2"}}, std::nullopt, "navy", "#ffcc00",
                                   {"#101010", "#202020"}, 9.0);
    EXPECT_TRUE(ax.artists_of<figure::Text>().empty());
    EXPECT_DOUBLE_EQ(table->props().fontsize_pt, 9.0);
    EXPECT_EQ(hex(table->cell(0, 1).face), "#000080");
    EXPECT_EQ(hex(table->cell(0, 1).text_color), "#ffcc00");
    EXPECT_EQ(hex(table->cell(1, 1).face), "#101010");
    EXPECT_EQ(hex(table->cell(2, 1).face), "#202020");
}

TEST_F(BatchTable, AnUnreadableColourFailsBeforeAnythingIsDrawn) {
    // One case spoils the header colour and the other the title colour. The title one matters
    // most: reading it only when the title is drawn would be too late to leave the axes untouched.
    const struct {
        const char* header, *title;
    } cases[] = {{"nenhuma", "#1a2a3a"}, {"#1a2a3a", "nenhuma"}};
    for (const auto& c : cases) {
        figure::Figure f;
        auto& a = f.add_subplot(1, 1, 0);
        EXPECT_THROW(engine.plot_table(a, {"Amostra"}, {{"a"}}, std::string("T"), c.header, "white",
                                       {"#ffffff", "#eef3f7"}, 11.0, c.title),
                     Error);
        // After the failure the axes must look as if the call had not happened: no artists, and
        // the axis still switched on.
        EXPECT_TRUE(a.artists().empty());
        EXPECT_FALSE(a.axis_off());
    }
}

TEST_F(BatchSpectraStack, CurvesAtTheirOffsetsLabelledAtTheirEnds) {
    experimental::ExperimentalEngine exp;
    batch::BatchEngine batch(exp);
    const std::vector<double> x{0.0, 1.0, 2.0};
    batch.add_sample("estreita", x, std::vector<double>{0.0, 2.0, 1.0});
    batch.add_sample("larga", x, std::vector<double>{1.0, 5.0, 3.0}, "red");
    // The first spectrum stays in place and the second is raised by 1.8, so its values 1, 5, 3
    // become 2.8, 6.8, 4.8.
    const auto stacked = batch.stack_spectra(0.6, false);
    engine.plot_spectra_stack(ax, stacked, 1.1);

    // Unlike the overlay, the stack does not replace red, so the second curve keeps the colour its
    // sample was given.
    const struct {
        const char* label;
        std::vector<double> y;
        const char* colour;
    } cases[] = {
        {"estreita", {0.0, 2.0, 1.0}, "#f1c40f"},
        {"larga", {2.8, 6.8, 4.8}, "#ff0000"},  // the stack keeps the sample's own colour
    };
    const auto texts = ax.artists_of<figure::Text>();
    ASSERT_EQ(texts.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& c = cases[i];
        const Line2D* line = line_labelled(ax, c.label);
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->ydata().size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(line->ydata()[k], c.y[k], 1e-12) << c.label;
        EXPECT_EQ(hex(line->color()), c.colour);
        EXPECT_DOUBLE_EQ(line->linewidth_pt(), 1.1);

        // Labels are matched to curves by position, so they must be created in the order of the
        // stack.
        const figure::Text& end = *texts[i];
        // The two leading spaces keep the text clear of the curve, since it is anchored by its
        // left edge at the last point.
        EXPECT_EQ(end.text(), std::string("  ") + c.label);
        EXPECT_DOUBLE_EQ(end.x(), 2.0);
        EXPECT_NEAR(end.y(), c.y[2], 1e-12);
        EXPECT_EQ(end.props().ha, "left");
        EXPECT_EQ(end.props().va, "center");
        EXPECT_DOUBLE_EQ(end.props().font.size_pt, 8.0);
        EXPECT_EQ(hex(figure::parse_color(end.props().color)), c.colour);
    }
    // After shifting, heights no longer read as values on one common scale, so the y axis shows
    // neither ticks nor numbers.
    EXPECT_FALSE(ax.yaxis().ticks_visible);
    EXPECT_FALSE(ax.yaxis().labels_visible);
    ASSERT_NE(ax.get_legend(), nullptr);
    EXPECT_EQ(ax.get_legend()->options().loc, "upper left");
    EXPECT_EQ(ax.get_legend()->texts(), (std::vector<std::string>{"estreita", "larga"}));
}

TEST_F(BatchSpectraStack, NoEndLabelsWhenAskedAndEmptySpectraDrawNothing) {
    // The stack is built by hand here; the first spectrum has a label but no points.
    std::vector<batch::StackedSpectrum> stacked(2);
    stacked[0].label = "vazio";
    stacked[1].label = "cheio";
    stacked[1].x = {0.0, 1.0};
    stacked[1].y_shifted = {0.6, 1.6};
    stacked[1].offset = 0.6;
    // The final false turns off the labels at the curve ends.
    engine.plot_spectra_stack(ax, stacked, 1.3, false);
    EXPECT_TRUE(ax.artists_of<figure::Text>().empty());
    // The empty spectrum still counts in the palette, so the second curve keeps the second colour.
    EXPECT_EQ(hex(line_labelled(ax, "cheio")->color()), "#e91e63");
    EXPECT_FALSE(figure::render_image(fig, 50).isNull());
}
