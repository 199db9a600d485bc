/*
 * Checks how the engine draws formula curves on a 2D axes: their colours, labels and samples, the
 * text box taken from the parameters, and what remains after an error. Each test turns parameter
 * text into a map with the engine's own parser, passes that map to a plot call, and then reads the
 * resulting artists back from the axes by type. GoogleTest builds a new fixture for each test, so
 * nothing drawn in one test reaches the next.
 */
#include "plot/plot_engine.h"

#include "figure/axes.h"
#include "figure/colors.h"
#include "figure/figure.h"
#include "figure/line2d.h"
#include "figure/text.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velorim;
using figure::Line2D;
using figure::Text;

namespace {

std::string hex(const Line2D* line) { return figure::to_hex(line->color()); }

struct CurveFixture : ::testing::Test {
    plot::PlotEngine engine;
    figure::Figure fig;
    // Refers to a subplot owned by fig, so fig must stay declared before it: members are
    // initialised in declaration order.
    figure::Axes& ax = fig.add_subplot(1, 1, 0);
    expr::ParameterMap params(const std::string& text) { return engine.parser.parse_parameters(text); }
};

}  // namespace

TEST_F(CurveFixture, UserColoursCycle) {
    // Two colours serve three curves, so the third wraps round to blue. Five samples over 0..1 are
    // 0.25 apart, which makes the second value of 3*x 0.75. The spaces around the third expression
    // must not reach its label.
    engine.plot_multiple_2d(ax, {"x", "2*x", " 3*x "}, 0.0, 1.0, 5, params(""), 2.0, {"blue", "red"});
    const auto lines = ax.artists_of<Line2D>();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(hex(lines[0]), "#0000ff");
    EXPECT_EQ(hex(lines[1]), "#ff0000");
    EXPECT_EQ(hex(lines[2]), "#0000ff");
    EXPECT_EQ(lines[2]->label(), "3*x");
    EXPECT_EQ(lines[2]->ydata(), (std::vector<double>{0.0, 0.75, 1.5, 2.25, 3.0}));
    EXPECT_EQ(lines[0]->linewidth_pt(), 2.0);
}

TEST_F(CurveFixture, TheTwentyFirstCurveTakesTheFirstPaletteColourAgain) {
    std::vector<std::string> expressions;
    for (int i = 0; i < 21; ++i) expressions.push_back(std::to_string(i) + "+x");
    engine.plot_multiple_2d(ax, expressions, 0.0, 1.0, 3, params(""), 1.0);
    const auto lines = ax.artists_of<Line2D>();
    ASSERT_EQ(lines.size(), 21u);
    for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(hex(lines[i]), plot::PlotEngine::CURVE_PALETTE[i]) << i;
    EXPECT_EQ(hex(lines[20]), "#2980b9");
}

TEST_F(CurveFixture, AConstantIsDrawnOverEverySample) {
    engine.plot_multiple_2d(ax, {"2.5"}, -1.0, 1.0, 4, params(""));
    const auto lines = ax.artists_of<Line2D>();
    ASSERT_EQ(lines.size(), 1u);
    // Parentheses matter here: they build four copies of 2.5, while braces would build the two
    // values 4 and 2.5.
    EXPECT_EQ(lines[0]->ydata(), std::vector<double>(4, 2.5));
}

TEST_F(CurveFixture, AFailingCurveLeavesNoCurveAndNoBox) {
    const auto p = params("BOX=resultado");
    // In each case the first curve is valid and the second one fails, so an engine that drew
    // curves as it went would leave the first behind.
    const struct {
        std::vector<std::string> expressions;
        std::vector<std::string> colours;
        std::string message_start;
    } cases[] = {
        {{"sin(x)", "x^2"}, {}, "Erro no cálculo 1D: "},
        {{"sin(x)", "y*x"}, {}, "Erro no cálculo 1D: "},
        {{"sin(x)", "cos(x)"}, {"green", "verde-musgo"}, "Cor inválida"},
    };
    for (const auto& c : cases) {
        ax.clear();
        try {
            engine.plot_multiple_2d(ax, c.expressions, 0.0, 1.0, 10, p, 2.0, c.colours);
            ADD_FAILURE() << "no error for " << c.expressions[1];
        } catch (const Error& e) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test.
            EXPECT_EQ(std::string(e.what()).rfind(c.message_start, 0), 0u) << e.what();
        }
        EXPECT_TRUE(ax.artists_of<Line2D>().empty()) << c.expressions[1];
        EXPECT_TRUE(ax.artists_of<Text>().empty());
    }
}

TEST_F(CurveFixture, TheBoxSitsInTheLowerRightCornerOnceForEveryDrawing) {
    // The single \n ends the parameter a, while the doubled backslash passes a literal backslash
    // and n inside the BOX value, which the drawn text must show as a line break.
    const auto p = params("a=2\nBOX=Amplitude a = 2\\nfase 0");
    engine.plot_multiple_2d(ax, {"a*x"}, 0.0, 1.0, 5, p);
    engine.plot_parametric(ax, "cos(x)", "sin(x)", 0.0, 6.0, 50, p);
    const auto texts = ax.artists_of<Text>();
    ASSERT_EQ(texts.size(), 2u);
    for (const Text* t : texts) {
        EXPECT_EQ(t->text(), "Amplitude a = 2\nfase 0");
        EXPECT_EQ(t->x(), 0.98);
        EXPECT_EQ(t->y(), 0.02);
        EXPECT_EQ(t->props().coords, figure::Coords::AxesFraction);
        EXPECT_EQ(t->props().ha, "right");
        EXPECT_EQ(t->props().va, "bottom");
        EXPECT_EQ(t->props().font.size_pt, 12.0);
        EXPECT_EQ(t->zorder(), 10.0);
        ASSERT_TRUE(t->props().has_box);
        EXPECT_EQ(t->props().box.facecolor, "white");
        EXPECT_EQ(t->props().box.alpha, 0.8);
        // The padding is stored as a multiple of the font size: 6 points at size 12 means 0.5.
        EXPECT_EQ(t->props().box.pad * t->props().font.size_pt, 6.0);
    }
}

TEST_F(CurveFixture, AnEmptyBoxLineDrawsNoBox) {
    engine.plot_multiple_2d(ax, {"x"}, 0.0, 1.0, 5, params("BOX="));
    engine.plot_multiple_2d(ax, {"x"}, 0.0, 1.0, 5, params("k=1"));
    EXPECT_TRUE(ax.artists_of<Text>().empty());
}

TEST_F(CurveFixture, ParametricCurveUsesTheAxesCycleAndNoLabel) {
    engine.plot_parametric(ax, "cos(x)", "sin(x)", 0.0, 3.0, 7, params(""));
    const auto lines = ax.artists_of<Line2D>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->xdata().size(), 7u);
    // The last of the seven samples lies on the end of the range, t = 3.
    EXPECT_DOUBLE_EQ(lines[0]->xdata()[6], std::cos(3.0));
    EXPECT_DOUBLE_EQ(lines[0]->ydata()[6], std::sin(3.0));
    EXPECT_EQ(hex(lines[0]), figure::to_hex(figure::default_cycle()[0]));
    EXPECT_EQ(lines[0]->linewidth_pt(), 2.0);
    EXPECT_TRUE(lines[0]->label().empty());
}
