/*
 * Checks how the engine turns polar expressions into lines: how many points a curve gets, when it
 * closes, and which label, colour and width each line carries. The tests call plot_polar on the
 * fixture's axes and read the resulting Line2D artists back through lines(). Drawing adds to what
 * is already there, so a test clears the axes between draws unless it wants to compare two curves.
 */
#include "plot/plot_engine.h"

#include "figure/colors.h"
#include "figure/figure.h"
#include "figure/line2d.h"
#include "figure/polar_axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace velorim;

namespace {

constexpr double kPi = std::numbers::pi;

// Members initialise in declaration order: ax refers into fig and none is built by the engine's
// parser, so engine and fig must stay above them.
struct PolarFixture : ::testing::Test {
    plot::PlotEngine engine;
    figure::Figure fig;
    figure::PolarAxes& ax = fig.add_subplot<figure::PolarAxes>(1, 1, 0);
    expr::ParameterMap none = engine.parser.parse_parameters("");

    std::vector<figure::Line2D*> lines() const { return ax.artists_of<figure::Line2D>(); }
};

}  // namespace

TEST_F(PolarFixture, FullTurnsCloseWithOneMorePoint) {
    // Only a span of one turn with close set gains point 101; half a turn, two turns or close =
    // false keep the 100 asked for.
    const struct {
        double tmin, tmax;
        bool degrees, close;
        std::size_t points;
    } cases[] = {
        {0.0, 2 * kPi, false, true, 101},
        {0.0, 360.0, true, true, 101},
        {-180.0, 180.0, true, true, 101},
        {0.0, kPi, false, true, 100},
        {0.0, 2 * kPi, false, false, 100},
        {0.0, 720.0, true, true, 100},
    };
    for (const auto& c : cases) {
        ax.clear();
        engine.plot_polar(ax, "1+cos(x)", c.tmin, c.tmax, 100, none, 2.0, {}, c.degrees, c.close);
        const auto l = lines();
        ASSERT_EQ(l.size(), 1u);
        ASSERT_EQ(l[0]->xdata().size(), c.points) << c.tmin << ".." << c.tmax;
        // Compared exactly, because the closing point has to repeat the first one and not merely
        // land near it.
        if (c.points == 101) {
            EXPECT_EQ(l[0]->xdata().back(), l[0]->xdata().front());
            EXPECT_EQ(l[0]->ydata().back(), l[0]->ydata().front());
        }
    }
}

TEST_F(PolarFixture, DegreesDrawTheSameRoseAsRadians) {
    engine.plot_polar(ax, "sin(3*x)", 0.0, 360.0, 200, none, 2.0, {}, true);
    engine.plot_polar(ax, "sin(3*x)", 0.0, 2 * kPi, 200, none, 2.0, {}, false);
    const auto l = lines();
    ASSERT_EQ(l.size(), 2u);
    ASSERT_EQ(l[0]->xdata().size(), l[1]->xdata().size());
    for (std::size_t i = 0; i < l[0]->xdata().size(); ++i) {
        EXPECT_NEAR(l[0]->xdata()[i], l[1]->xdata()[i], 1e-12);
        EXPECT_NEAR(l[0]->ydata()[i], l[1]->ydata()[i], 1e-12);
    }
}

TEST_F(PolarFixture, ExpressionTextsAndThePolarPalette) {
    // A text with separators only falls back to 1+cos(x), which is 2 at angle 0.
    engine.plot_polar(ax, " ; ", 0.0, kPi, 10, none);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0]->label(), "1+cos(x)");
    EXPECT_NEAR(lines()[0]->ydata()[0], 2.0, 1e-15);

    ax.clear();
    std::string many;
    // The text ends in a separator, which must not produce a twelfth line.
    for (int i = 0; i < 11; ++i) many += std::to_string(i + 1) + "+0*x; ";
    engine.plot_polar(ax, many, 0.0, kPi, 10, none);
    const auto l = lines();
    ASSERT_EQ(l.size(), 11u);
    EXPECT_EQ(l[1]->label(), "2+0*x");
    EXPECT_EQ(figure::to_hex(l[9]->color()), "#1abc9c");
    EXPECT_EQ(figure::to_hex(l[10]->color()), "#2980b9");  // the 11th starts the ten again

    ax.clear();
    engine.plot_polar(ax, std::vector<std::string>{}, 0.0, kPi, 10, none, 1.5, {"navy"});
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(figure::to_hex(lines()[0]->color()), "#000080");
    EXPECT_EQ(lines()[0]->linewidth_pt(), 1.5);

    ax.clear();
    // The blank entry is skipped, so the third text becomes the second line.
    engine.plot_polar(ax, {"1+0*x", " ", "2+0*x"}, 0.0, kPi, 10, none);
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[1]->label(), "2+0*x");
}
