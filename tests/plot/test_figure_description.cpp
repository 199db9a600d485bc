// The figure description and the labelled-lines table of figures drawn by the renderers.
#include "plot/plot_engine.h"

#include "figure/axes.h"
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

struct DescriptionFixture : ::testing::Test {
    plot::PlotEngine engine;
    figure::Figure fig{10.0, 7.0, 100.0};
    figure::Axes& ax = fig.add_subplot(1, 1, 0);
    expr::ParameterMap params(const std::string& text) { return engine.parser.parse_parameters(text); }
    // The description as a reader of the written file sees it.
    Json read_back() { return Json::parse(figure::json_text(figure::describe_figure(fig))); }
};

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
        EXPECT_EQ(figure::json_text(Json{{"v", c.value}}), std::string("{\n  \"v\": ") + c.text + "\n}") << c.text;
    }
    EXPECT_EQ(figure::json_text(Json{{"a", Json::array({1.5, "x", nullptr})}, {"b", Json::object()}}),
              "{\n  \"a\": [1.5, \"x\", null],\n  \"b\": {}\n}");
}

TEST_F(DescriptionFixture, CurvesKeepTheirStyleAndEverySample) {
    engine.plot_multiple_2d(ax, {"x", "sqrt(x-0.5)", "1/(x-1)"}, 0.0, 1.0, 11, params("BOX=Área\\nR² = 1"), 2.0,
                            {"#E67E22", "red"});
    const Json d = read_back();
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
    EXPECT_EQ(a["lines"][1]["y"][10], std::sqrt(0.5));
    EXPECT_EQ(a["lines"][2]["y"][10], "inf");
    EXPECT_EQ(a["lines"][2]["y"][0], -1.0);

    ASSERT_EQ(a["texts"].size(), 1u);
    const Json& box = a["texts"][0];
    EXPECT_EQ(box["content"], "Área\nR² = 1");
    EXPECT_EQ(box["x"], 0.98);
    EXPECT_EQ(box["y"], 0.02);
    EXPECT_EQ(box["coords"], "axes");
    EXPECT_EQ(box["fontsize"], 12.0);
    EXPECT_EQ(box["zorder"], 10.0);
    EXPECT_EQ(box["rotation"], 0.0);
    EXPECT_EQ(box["box"], (Json{{"face", "#ffffff"}, {"edge", "#808080"}, {"alpha", 0.8}, {"pad", 0.5}, {"rounded", true}}));
    EXPECT_TRUE(a["legend"].is_null());
    EXPECT_TRUE(a["table"].is_null());
    EXPECT_TRUE(a["zlim"].is_null());
}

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
    EXPECT_EQ(image["vmin"], -2.0);
    EXPECT_EQ(image["vmax"], 2.0);
}

TEST_F(DescriptionFixture, ContourLinesOfAPlaneAreStraightAtTheirLevels) {
    // z = x: each level line is the vertical x = level, across the whole y range.
    engine.plot_contour(ax, "x + 0*y", -1.0, 1.0, -1.0, 1.0, 21, params(""));
    const Json d = read_back();
    ASSERT_EQ(d["axes"][0]["others"].size(), 1u);
    const Json& contour = d["axes"][0]["others"][0];
    EXPECT_EQ(contour["kind"], "contour");
    int drawn = 0;
    for (const Json& level : contour["contour_lines"]) {
        for (const Json& piece : level["pieces"]) {
            ++drawn;
            for (const Json& x : piece["x"]) EXPECT_NEAR(x.get<double>(), level["level"].get<double>(), 1e-12);
            EXPECT_NEAR(std::abs(piece["y"].front().get<double>() - piece["y"].back().get<double>()), 2.0, 1e-12);
        }
    }
    EXPECT_GE(drawn, 5);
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
    EXPECT_EQ(a["arrows"][0]["color"], "#008000");
    EXPECT_EQ(a["arrows"][0]["style"], "->");
    EXPECT_EQ(a["arrows"][0]["label"], "seta");
    EXPECT_EQ(a["legend"], (Json{{"loc", "upper left"}, {"entries", Json::array({"dados", "faixa"})}}));
}

TEST_F(DescriptionFixture, TheLinesTableHoldsEveryLabelledLineSampleBySample) {
    engine.plot_multiple_2d(ax, {"2*x", "x-1"}, 0.0, 1.0, 3, params(""), 1.0);
    ax.plot(std::vector<double>{5.0}, std::vector<double>{6.0}, figure::LineProps{});
    figure::Axes& second = fig.add_axes(figure::Box{0.5, 0.5, 0.2, 0.2});
    second.plot(std::vector<double>{0.1, 3.0}, std::vector<double>{std::nan(""), -1e-7},
                figure::LineProps{.label = "a, \"b\""});
    EXPECT_EQ(figure::labelled_lines_csv(fig),
              "eixos,curva,x,y\n"
              "0,2*x,0,0\n0,2*x,0.5,1\n0,2*x,1,2\n"
              "0,x-1,0,-1\n0,x-1,0.5,-0.5\n0,x-1,1,0\n"
              "1,\"a, \"\"b\"\"\",0.1,\n1,\"a, \"\"b\"\"\",3,-1e-07\n");
}

}  // namespace
