// The figure description and the labelled-lines table of figures drawn by the renderers.
#include "plot/plot_engine.h"

#include "figure/axes.h"
#include "figure/colorbar.h"
#include "figure/contourf.h"
#include "figure/description/field_records.h"
#include "figure/image.h"
#include "figure/quiver.h"
#include "figure/description/figure_description.h"
#include "figure/description/labelled_lines_csv.h"
#include "figure/fill_between.h"
#include "figure/arrow_patch.h"
#include "figure/figure.h"
#include "figure/legend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velorim;
using figure::Json;

namespace {

// Draws small figures with known numbers, through the engine's renderers or straight on the axes,
// and compares the description with values worked out by hand. A fixture test starts with a fresh
// engine and one axes, which is index 0 in the description; axes added later, a colour bar's
// included, follow it. The description is taken from the figure as it stands, so drawing comes
// first and read_back() last. It goes through text and back, so a NaN arrives as null and an
// infinity as a string. One test checks the text writer alone, and the last one the table of
// labelled lines.
struct DescriptionFixture : ::testing::Test {
    plot::PlotEngine engine;
    figure::Figure fig{10.0, 7.0, 100.0};
    // Refers to an axes made by fig, so it has to stay declared after it: members are initialised
    // in the order of declaration.
    figure::Axes& ax = fig.add_subplot(1, 1, 0);
    expr::ParameterMap params(const std::string& text) { return engine.parser.parse_parameters(text); }
    // The description as a reader of the written file sees it.
    Json read_back() { return Json::parse(figure::json_text(figure::describe_figure(fig))); }
};

// The cases sit at the edges of the format: 0.1 + 0.2 must not collapse to 0.3, 5e-324 is the
// smallest positive double, and -0.0 keeps its sign. JSON has no literal for NaN or infinity, so
// one becomes null and the others strings, which a reader can still tell apart.
TEST(JsonText, NumbersInTheirShortestExactFormAndNonFiniteAsJsonCan) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : {Case{0.1, "0.1"}, Case{1.0 / 3.0, "0.3333333333333333"}, Case{100.0, "100"},
                          Case{1e21, "1e+21"}, Case{5e-324, "5e-324"}, Case{-0.0, "-0"},
                          Case{0.1 + 0.2, "0.30000000000000004"}, Case{std::nan(""), "null"}, Case{inf, "\"inf\""},
                          Case{-inf, "\"-inf\""}}) {
        // The whole text is compared, so the layout is fixed too: one key to a line, two spaces of
        // indent, no line break at the end.
        EXPECT_EQ(figure::json_text(Json{{"v", c.value}}), std::string("{\n  \"v\": ") + c.text + "\n}") << c.text;
    }
    // Arrays stay on one line even inside an object that is broken up, and an empty object closes
    // at once.
    EXPECT_EQ(figure::json_text(Json{{"a", Json::array({1.5, "x", nullptr})}, {"b", Json::object()}}),
              "{\n  \"a\": [1.5, \"x\", null],\n  \"b\": {}\n}");
}

TEST_F(DescriptionFixture, CurvesKeepTheirStyleAndEverySample) {
    // Eleven samples over 0..1 are 0.1 apart, so index 1 is x = 0.1 and index 10 is x = 1. The
    // second curve has no real value below 0.5 and the third has its pole on the last sample. Two
    // colours serve three curves.
    engine.plot_multiple_2d(ax, {"x", "sqrt(x-0.5)", "1/(x-1)"}, 0.0, 1.0, 11, params("BOX=Área\\nR² = 1"), 2.0,
                            {"#E67E22", "red"});
    const Json d = read_back();
    // The text holds 10 and not 10.0, so these come back as integers; Json compares numbers by
    // value, whichever kind each side has.
    EXPECT_EQ(d["size_in"], Json::array({10, 7}));
    EXPECT_EQ(d["dpi"], 100);
    EXPECT_EQ(d["face"], "#ffffff");
    ASSERT_EQ(d["axes"].size(), 1u);
    const Json& a = d["axes"][0];
    EXPECT_EQ(a["kind"], "2d");
    // matplotlib's subplot box of the same figure: Axes.get_position().bounds.
    EXPECT_EQ(a["bounds"], Json::array({0.125, 0.10999999999999999, 0.775, 0.77}));
    ASSERT_EQ(a["lines"].size(), 3u);
    const Json& first = a["lines"][0];
    EXPECT_EQ(first["label"], "x");
    // Colours come out as lower-case hex however they were given: here in capitals, below as the
    // name "red".
    EXPECT_EQ(first["color"], "#e67e22");
    EXPECT_EQ(first["width_pt"], 2.0);
    EXPECT_EQ(first["style"], "-");
    EXPECT_EQ(first["marker"], "");
    EXPECT_EQ(first["x"].size(), 11u);
    EXPECT_EQ(first["x"][1], 0.1);
    EXPECT_EQ(first["x"][10], 1.0);
    EXPECT_EQ(a["lines"][1]["color"], "#ff0000");
    EXPECT_EQ(a["lines"][2]["color"], "#e67e22") << "the typed colours cycle";
    // sqrt of a negative number is not a number; 1/(+0) is +infinity.
    EXPECT_TRUE(a["lines"][1]["y"][0].is_null());
    // An exact comparison, with no tolerance: the shortest form must bring back the very same
    // double.
    EXPECT_EQ(a["lines"][1]["y"][10], std::sqrt(0.5));
    EXPECT_EQ(a["lines"][2]["y"][10], "inf");
    EXPECT_EQ(a["lines"][2]["y"][0], -1.0);

    ASSERT_EQ(a["texts"].size(), 1u);
    const Json& box = a["texts"][0];
    // The parameter text held a backslash and an n; the box holds a real line break.
    EXPECT_EQ(box["content"], "Área\nR² = 1");
    // The position is in fractions of the axes, so 0.98 and 0.02 mean the lower right corner
    // whatever the data range.
    EXPECT_EQ(box["x"], 0.98);
    EXPECT_EQ(box["y"], 0.02);
    EXPECT_EQ(box["coords"], "axes");
    EXPECT_EQ(box["fontsize"], 12.0);
    EXPECT_EQ(box["zorder"], 10.0);
    EXPECT_EQ(box["rotation"], 0.0);
    EXPECT_EQ(box["box"], (Json{{"face", "#ffffff"}, {"edge", "#808080"}, {"alpha", 0.8}, {"pad", 0.5}, {"rounded", true}}));
    // Parts the axes lacks are keys holding null, not absent keys. These lookups are on a const
    // object, which must not be asked for a key it does not have.
    EXPECT_TRUE(a["legend"].is_null());
    EXPECT_TRUE(a["table"].is_null());
    EXPECT_TRUE(a["zlim"].is_null());
}

// Three samples a side give x = -1, 0, 1 and y = 0, 1, 2, few enough to write all nine products by
// hand.
TEST_F(DescriptionFixture, AMapIsItsGridOfSamples) {
    engine.plot_map_2d(ax, "x*y", -1.0, 1.0, 0.0, 2.0, 3, params(""), "plasma");
    const Json d = read_back();
    ASSERT_EQ(d["axes"][0]["images"].size(), 1u);
    const Json& image = d["axes"][0]["images"][0];
    EXPECT_EQ(image["cmap"], "plasma");
    EXPECT_EQ(image["extent"], Json::array({-1, 1, 0, 2}));
    EXPECT_EQ(image["shape"], Json::array({3, 3}));
    // Rows go up in y from 0 to 2, columns across x from -1 to 1.
    EXPECT_EQ(image["z"], Json::array({-0.0, 0.0, 0.0, -1.0, 0.0, 1.0, -2.0, 0.0, 2.0}));
    // The call sets no colour limits, so they are the extremes of the samples: -1 * 2 and 1 * 2.
    EXPECT_EQ(image["vmin"], -2.0);
    EXPECT_EQ(image["vmax"], 2.0);
}

// The renderer picks the levels, so the test names none: each piece is held against the level it
// is filed under. The count at the end makes sure the loops had something to check.
TEST_F(DescriptionFixture, ContourLinesOfAPlaneAreStraightAtTheirLevels) {
    // z = x: each level line is the vertical x = level, across the whole y range.
    engine.plot_contour(ax, "x + 0*y", -1.0, 1.0, -1.0, 1.0, 21, params(""));
    const Json d = read_back();
    EXPECT_TRUE(d["axes"][0]["others"].empty());
    ASSERT_EQ(d["axes"][0]["contours"].size(), 1u);
    const Json& contour = d["axes"][0]["contours"][0];
    EXPECT_EQ(contour["kind"], "contour");
    int drawn = 0;
    for (const Json& level : contour["lines"]) {
        for (const Json& piece : level["pieces"]) {
            ++drawn;
            for (const Json& x : piece["x"]) EXPECT_NEAR(x.get<double>(), level["level"].get<double>(), 1e-12);
            // The y range is -1..1, so the ends of a piece are 2 apart; the absolute value allows
            // for a piece running either way.
            EXPECT_NEAR(std::abs(piece["y"].front().get<double>() - piece["y"].back().get<double>()), 2.0, 1e-12);
        }
    }
    EXPECT_GE(drawn, 5);
}

// The log scale is on y in the first axes and on x in the second, so a swap of directions or of
// axes would show. All the data are positive, as a log scale needs.
TEST_F(DescriptionFixture, ScalesFollowTheAxes) {
    engine.plot_multiple_2d(ax, {"exp(x)"}, 1.0, 3.0, 5, params(""), 1.0);
    figure::Axes& second = fig.add_axes(figure::Box{0.6, 0.6, 0.2, 0.2});
    second.plot(std::vector<double>{1.0, 10.0}, std::vector<double>{1.0, 2.0}, figure::LineProps{});
    ax.set_yscale(figure::Scale::Log);
    second.set_xscale(figure::Scale::Log);
    const Json d = read_back();
    EXPECT_EQ(d["axes"][0]["xscale"], "linear");
    EXPECT_EQ(d["axes"][0]["yscale"], "log");
    EXPECT_EQ(d["axes"][1]["xscale"], "log");
    EXPECT_EQ(d["axes"][1]["yscale"], "linear");
}

// Grids past the cap keep a regular subgrid: every k-th row and column and the last ones, with
// the values at exactly those points.
TEST_F(DescriptionFixture, BigGridsAreSampledAndSaySo) {
    constexpr std::size_t ROWS = 520, COLS = 610;
    // Stops the build if the cap grows past 520 * 610 = 317200 values; the grid would then be kept
    // whole and nothing below would be tested.
    static_assert(ROWS * COLS > figure::GRID_VALUE_CAP);
    std::vector<double> z(ROWS * COLS);
    // The value spells out its own position: row 2, column 7 holds 2007. With fewer than 1000
    // columns no two cells share a value.
    for (std::size_t i = 0; i < ROWS; ++i)
        for (std::size_t j = 0; j < COLS; ++j) z[i * COLS + j] = 1000.0 * static_cast<double>(i) + static_cast<double>(j);
    figure::imshow(ax, z, ROWS, COLS, 0.0, 1.0, 0.0, 1.0);
    // A copy, not a reference: read_back() returns a temporary, and a reference into it would
    // dangle after this line.
    const Json image = read_back()["axes"][0]["images"][0];
    EXPECT_EQ(image["shape"], Json::array({ROWS, COLS}));
    EXPECT_EQ(image["truncated"], true);
    const Json& rows = image["sample_rows"];
    const Json& cols = image["sample_cols"];
    EXPECT_EQ(rows.front(), 0);
    EXPECT_EQ(rows.back(), ROWS - 1);
    EXPECT_EQ(cols.back(), COLS - 1);
    EXPECT_LE(rows.size() * cols.size(), figure::GRID_VALUE_CAP);
    // The largest jump between steps is from every row and column to every second one, which
    // leaves about a quarter of the values; the smallest step that fits therefore stays above this
    // bound.
    EXPECT_GT(rows.size() * cols.size(), figure::GRID_VALUE_CAP / 4) << "no coarser than it must be";
    ASSERT_EQ(image["z"].size(), rows.size() * cols.size());
    // The kept values lie row by row in one flat array, so the cell (a, b) is at a * cols.size() +
    // b. The expected value is rebuilt from the original indices in sample_rows and sample_cols.
    for (std::size_t a = 0; a < rows.size(); ++a)
        for (std::size_t b = 0; b < cols.size(); ++b)
            ASSERT_EQ(image["z"][a * cols.size() + b], 1000.0 * rows[a].get<double>() + cols[b].get<double>());
}

TEST_F(DescriptionFixture, ManyArrowsKeepEveryKthAndSaySo) {
    // Every second one of 2 * cap + 1 arrows would still be cap + 1, one too many, so the step has
    // to be 3.
    const std::size_t n = figure::ARROW_CAP * 2 + 1;
    std::vector<double> x(n), y(n, 0.0), u(n), v(n, 1.0);
    // Both x and u carry the arrow's index, so x tells which arrows were kept and u must agree
    // with it.
    for (std::size_t k = 0; k < n; ++k) x[k] = u[k] = static_cast<double>(k);
    figure::quiver(ax, x, y, u, v);
    const Json q = read_back()["axes"][0]["quivers"][0];
    EXPECT_EQ(q["truncated"], true);
    const std::size_t stride = q["stride"];
    EXPECT_EQ(stride, 3u);
    ASSERT_EQ(q["x"].size(), q["u"].size());
    // One above the cap, since the last arrow is kept even where the steps miss it. For the same
    // reason the loop below leaves the last entry out.
    EXPECT_LE(q["x"].size(), figure::ARROW_CAP + 1);
    for (std::size_t k = 0; k + 1 < q["x"].size(); ++k) ASSERT_EQ(q["x"][k], static_cast<double>(k * stride));
    EXPECT_EQ(q["x"].back(), static_cast<double>(n - 1)) << "the last arrow is kept";
    EXPECT_EQ(q["u"], q["x"]);
    EXPECT_EQ(q["color"], "#000000");
}

TEST_F(DescriptionFixture, AColourBarGivesItsRangeLevelsAndLabel) {
    auto set = engine.plot_contourf(ax, "x + 0*y", 0.0, 1.0, 0.0, 1.0, 11, params(""), "magma");
    figure::ColorbarOptions options;
    options.label = "Potencial (V)";
    figure::add_colorbar(fig, ax, *set, options);
    const Json d = read_back();
    ASSERT_EQ(d["axes"].size(), 2u);
    const Json& bar = d["axes"][1];
    EXPECT_EQ(bar["kind"], "colorbar");
    EXPECT_TRUE(bar["others"].empty()) << "the bar's strip is the bar's record";
    EXPECT_EQ(bar["colorbar"]["cmap"], "magma");
    EXPECT_EQ(bar["colorbar"]["label"], "Potencial (V)");
    EXPECT_EQ(bar["colorbar"]["filled"], true);
    // Compared with the contour set's own record, since the renderer chooses the levels and the
    // bar has to follow them.
    EXPECT_EQ(bar["colorbar"]["levels"], d["axes"][0]["contours"][0]["levels"]);
    EXPECT_EQ(bar["colorbar"]["vmin"], bar["colorbar"]["levels"].front());
    EXPECT_EQ(bar["colorbar"]["vmax"], bar["colorbar"]["levels"].back());
    // The bands of z = x are vertical strips between their two levels.
    for (const Json& band : d["axes"][0]["contours"][0]["bands"])
        for (const Json& ring : band["rings"])
            for (const Json& x : ring["x"]) {
                // The margin of 1e-12 leaves room for rounding where a band's edge is computed.
                ASSERT_GE(x.get<double>(), band["lower"].get<double>() - 1e-12);
                ASSERT_LE(x.get<double>(), band["upper"].get<double>() + 1e-12);
            }
}

TEST_F(DescriptionFixture, TablesFillsArrowsAndLegendEntries) {
    engine.plot_table(ax, {"Amostra", "R²"}, {{"A", "0.99"}, {"B", "0.95"}}, std::string("Resultados"));
    figure::Axes& other = fig.add_axes(figure::Box{0.1, 0.1, 0.3, 0.3});
    other.plot(std::vector<double>{0.0, 1.0}, std::vector<double>{1.0, 2.0}, figure::LineProps{.label = "dados"});
    figure::FillProps band;
    band.label = "faixa";
    band.alpha = 0.25;
    band.color = "#2980b9";
    band.zorder = 2.0;  // with the line's z-order, the legend follows the order of drawing
    other.fill_between(std::vector<double>{0.0, 1.0}, std::vector<double>{0.0, 0.5}, std::vector<double>{1.0, 1.5}, band);
    figure::ArrowProps arrow;
    arrow.style = "->";
    arrow.color = "green";
    arrow.coords = figure::Coords::AxesFraction;
    // The label is set on the artist that arrow() returns, after it has joined the axes.
    other.arrow(0.1, 0.2, 0.6, 0.7, arrow)->set_label("seta");
    other.legend(figure::LegendOptions{.loc = "upper left"});

    const Json d = read_back();
    ASSERT_EQ(d["axes"].size(), 2u);
    EXPECT_EQ(d["axes"][0]["table"]["headers"], Json::array({"Amostra", "R²"}));
    EXPECT_EQ(d["axes"][0]["table"]["rows"], Json::parse(R"([["A", "0.99"], ["B", "0.95"]])"));
    const Json& a = d["axes"][1];
    EXPECT_EQ(a["bounds"], Json::array({0.1, 0.1, 0.3, 0.3}));
    ASSERT_EQ(a["fills"].size(), 1u);
    EXPECT_EQ(a["fills"][0]["label"], "faixa");
    EXPECT_EQ(a["fills"][0]["color"], "#2980b9");
    EXPECT_EQ(a["fills"][0]["alpha"], 0.25);
    EXPECT_EQ(a["fills"][0]["x"], Json::array({0.0, 1.0}));
    EXPECT_EQ(a["fills"][0]["y_lower"], Json::array({0.0, 0.5}));
    EXPECT_EQ(a["fills"][0]["y_upper"], Json::array({1.0, 1.5}));
    ASSERT_EQ(a["arrows"].size(), 1u);
    EXPECT_EQ(a["arrows"][0]["x1"], 0.1);
    EXPECT_EQ(a["arrows"][0]["y2"], 0.7);
    EXPECT_EQ(a["arrows"][0]["coords"], "axes");
    // The named green is half intensity, 0x80 = 128 of 255, not the full #00ff00.
    EXPECT_EQ(a["arrows"][0]["color"], "#008000");
    EXPECT_EQ(a["arrows"][0]["style"], "->");
    EXPECT_EQ(a["arrows"][0]["label"], "seta");
    // The arrow's label "seta" stands in its own record but is no legend entry; the line and the
    // band are listed, in that order.
    EXPECT_EQ(a["legend"], (Json{{"loc", "upper left"}, {"entries", Json::array({"dados", "faixa"})}}));
}

TEST_F(DescriptionFixture, TheLinesTableHoldsEveryLabelledLineSampleBySample) {
    engine.plot_multiple_2d(ax, {"2*x", "x-1"}, 0.0, 1.0, 3, params(""), 1.0);
    // Has no label, so no row of the table below may hold 5,6.
    ax.plot(std::vector<double>{5.0}, std::vector<double>{6.0}, figure::LineProps{});
    figure::Axes& second = fig.add_axes(figure::Box{0.5, 0.5, 0.2, 0.2});
    second.plot(std::vector<double>{0.1, 3.0}, std::vector<double>{std::nan(""), -1e-7},
                figure::LineProps{.label = "a, \"b\""});
    // The first column is the index of the axes. A label with a comma or quotes is put in quotes
    // with its inner quotes doubled, and a NaN leaves its field empty while the row stays, as in
    // 0.1 followed by nothing.
    EXPECT_EQ(figure::labelled_lines_csv(fig),
              "eixos,curva,x,y\n"
              "0,2*x,0,0\n0,2*x,0.5,1\n0,2*x,1,2\n"
              "0,x-1,0,-1\n0,x-1,0.5,-0.5\n0,x-1,1,0\n"
              "1,\"a, \"\"b\"\"\",0.1,\n1,\"a, \"\"b\"\"\",3,-1e-07\n");
}

}  // namespace
