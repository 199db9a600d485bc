/*
 * Checks the renderers that evaluate formulas over a rectangular grid: arrows, line and filled
 * contours, a colour map and streamlines. Each test draws on a fresh subplot and checks either the
 * returned artist or the one found on the axes. Arrow lengths and contour labels are read after a
 * render, because they describe what was drawn. The failure test runs several renderers with a BOX
 * parameter, so a stray text box would show up as well as a stray plot.
 */
#include "plot/plot_engine.h"

#include "figure/axes.h"
#include "figure/contour.h"
#include "figure/contourf.h"
#include "figure/export.h"
#include "figure/figure.h"
#include "figure/image.h"
#include "figure/quiver.h"
#include "figure/streamplot.h"
#include "figure/text.h"
#include "base/error.h"
#include "support/artist_lookup.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velorim;

namespace {

struct FieldFixture : ::testing::Test {
    plot::PlotEngine engine;
    figure::Figure fig;
    figure::Axes& ax = fig.add_subplot(1, 1, 0);
    // Built with the engine's parser, so engine must be declared earlier.
    expr::ParameterMap none = engine.parser.parse_parameters("");

    template <class T>
    T* only() const {
        return test_support::only_of<T>(ax);
    }
};

}  // namespace

TEST_F(FieldFixture, RotationFieldHasArrowsOfOneLengthColouredByDistance) {
    // 9 × 9 over −2..2 puts a grid point on the origin, where u = v = 0.
    engine.plot_vector_field(ax, "y", "-x", -2.0, 2.0, -2.0, 2.0, 9, none);
    auto* q = only<figure::Quiver>();
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->size(), 81u);
    EXPECT_EQ(q->cmap().name(), "plasma");
    EXPECT_EQ(q->alpha(), 0.85);
    figure::render_image(fig, 100.0);
    const auto& len = q->drawn_lengths();
    // Indices run row by row, with y choosing the row. The grid step is 0.5, so index 4 is 0 on
    // either axis; column 6 is x = 1 and row 2 is y = -1.
    const std::size_t origin = 4 * 9 + 4;
    EXPECT_EQ(len[origin], 0.0);
    for (std::size_t i = 0; i < len.size(); ++i)
        if (i != origin) {
            EXPECT_NEAR(len[i], len[0], 1e-9 * len[0]) << i;
        }
    // (1, 0) and (0, −1) lie at one distance, (2, 2) farther.
    const std::size_t at_1_0 = 4 * 9 + 6, at_0_m1 = 2 * 9 + 4, at_2_2 = 8 * 9 + 8;
    EXPECT_EQ(q->arrow_color(at_1_0), q->arrow_color(at_0_m1));
    EXPECT_EQ(q->arrow_color(at_1_0), q->color_of(1.0, 0.85));
    // The field (y, -x) has a magnitude equal to the distance from the origin, which at (2, 2) is
    // the square root of 8.
    EXPECT_EQ(q->arrow_color(at_2_2), q->color_of(std::sqrt(8.0), 0.85));
    EXPECT_NE(q->arrow_color(at_2_2), q->arrow_color(at_1_0));
}

TEST_F(FieldFixture, ContourOfXTimesYHasAboutTwentyLabelledLevels) {
    auto set = engine.plot_contour(ax, "x*y", -3.0, 3.0, -3.0, 3.0, 100, none, "coolwarm");
    ASSERT_NE(set, nullptr);
    const auto& levels = set->levels();
    // The count is a range because the request is approximate. Over -9..9, for instance, a step of
    // 1 would give 19 levels. The outer levels must still enclose the extremes, which x*y reaches
    // at the corners.
    EXPECT_GE(levels.size(), 15u);
    EXPECT_LE(levels.size(), 21u);
    EXPECT_LE(levels.front(), -9.0);
    EXPECT_GE(levels.back(), 9.0);
    EXPECT_EQ(set->cmap().name(), "coolwarm");
    figure::render_image(fig, 100.0);
    EXPECT_GE(set->drawn_labels().size(), 10u);
}

TEST_F(FieldFixture, FilledContoursUseAboutFiftyLevels) {
    auto set = engine.plot_contourf(ax, "sin(x)*cos(y)", -3.0, 3.0, -3.0, 3.0, 80, none);
    ASSERT_NE(set, nullptr);
    // The values span roughly -1 to 1, where a step of 0.05, for example, would give 41 levels.
    EXPECT_GE(set->levels().size(), 35u);
    EXPECT_LE(set->levels().size(), 51u);
}

TEST_F(FieldFixture, MapPutsTheFirstRowAtTheBottomAndLeavesGapsWhereTheRootIsNotReal) {
    auto image = engine.plot_map_2d(ax, "sqrt(x)+y", -1.0, 1.0, 0.0, 1.0, 21, none);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->rows(), 21u);
    ASSERT_EQ(image->cols(), 21u);
    // The arguments are row, then column. Columns are 0.1 apart from x = -1, so column 5 is x =
    // -0.5 and must be fully transparent.
    EXPECT_EQ(qAlpha(image->sample_color(0, 5)), 0);  // x < 0: no real root
    const auto lowest = image->sample_color(0, 10);  // (0, 0): the smallest value
    const auto highest = image->sample_color(20, 20);  // (1, 1): the largest
    // The gaps must not affect the scale: the real values run from 0 to 2, and these two cells
    // take the exact ends of the colour map.
    EXPECT_EQ(lowest, image->cmap().rgba(0.0));
    EXPECT_EQ(highest, image->cmap().rgba(1.0));
}

TEST_F(FieldFixture, FailuresLeaveNothingBehind) {
    const auto p = engine.parser.parse_parameters("BOX=caixa");
    // The second expression has a negative number under the root for every x, so it parses but
    // yields no real value to draw.
    const struct {
        const char* expression;
        const char* cmap;
        const char* message_start;
    } cases[] = {
        {"x^y", "viridis", "Erro no cálculo 2D: "},
        {"sqrt(-1-x**2)", "viridis", "Nada para desenhar: "},
        {"x*y", "arco-íris", "Mapa de cores desconhecido"},
    };
    for (const auto& c : cases) {
        for (int kind = 0; kind < 3; ++kind) {
            try {
                if (kind == 0) engine.plot_map_2d(ax, c.expression, -1, 1, -1, 1, 20, p, c.cmap);
                if (kind == 1) engine.plot_contour(ax, c.expression, -1, 1, -1, 1, 20, p, c.cmap);
                if (kind == 2) engine.plot_contourf(ax, c.expression, -1, 1, -1, 1, 20, p, c.cmap);
                ADD_FAILURE() << c.expression << " drew";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()).rfind(c.message_start, 0), 0u) << e.what();
            }
            // The axes are not cleared between attempts, so anything left by one would also fail
            // the later checks.
            EXPECT_TRUE(ax.artists().empty()) << c.expression << " kind " << kind;
        }
    }
    // Only the second component is bad; the valid first one must not lead to a partial drawing.
    EXPECT_THROW(engine.plot_vector_field(ax, "y", "x^2", -1, 1, -1, 1, 20, p), Error);
    EXPECT_THROW(engine.plot_streamplot(ax, "y", "x^2", -1, 1, -1, 1, 20, p), Error);
    EXPECT_TRUE(ax.artists().empty());
}

TEST_F(FieldFixture, StreamlinesFollowACircularField) {
    engine.plot_streamplot(ax, "-y", "x", -2.0, 2.0, -2.0, 2.0, 40, none);
    auto* s = only<figure::Streamplot>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->cmap().name(), "plasma");
    ASSERT_FALSE(s->streamlines().empty());
    for (const auto& line : s->streamlines()) {
        const double r0 = std::hypot(line.points.front().x, line.points.front().y);
        // Field lines of (-y, x) are circles, so each point must keep the radius of the line's
        // first point. The tolerance is 5% of the plot width of 4, that is 0.2.
        for (const auto& p : line.points) EXPECT_NEAR(std::hypot(p.x, p.y), r0, 0.05 * 4.0);
    }
}
