/*
 * Checks the renderers that take measured points instead of formulas: arrows and streamlines on 2D
 * axes, an interpolated surface and a scatter on 3D axes. Each test passes columns of samples to
 * the engine and inspects the artists left on the axes. Values that exist only once something is
 * drawn, such as arrow lengths and point opacities, are read after render_image has run. Input
 * without a usable triangle must raise an Error and leave the axes empty.
 */
#include "plot/plot_engine.h"

#include "figure/art3d.h"
#include "figure/axes3d.h"
#include "figure/export.h"
#include "figure/figure.h"
#include "figure/quiver.h"
#include "figure/streamplot.h"
#include "figure/surface3d.h"
#include "base/error.h"
#include "support/artist_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace velorim;

namespace {

struct DataFixture : ::testing::Test {
    plot::PlotEngine engine;
    figure::Figure fig;
    figure::Axes& ax = fig.add_subplot(1, 1, 0);

    template <class T>
    T* first() const {
        return test_support::first_of<T>(ax);
    }
};

}  // namespace

TEST_F(DataFixture, AStillRowHasAZeroArrowAndTheOthersKeepTheirLength) {
    // The rows have magnitudes 1, 0, 5 and 0.1; the third is the 3-4-5 triangle.
    const std::vector<double> x{0, 1, 2, 3}, y{0, 1, 0, 1}, u{1, 0, -3, 0.1}, v{1, 0, 4, 0};
    engine.plot_vector_field_experimental(ax, x, y, u, v);
    auto* q = first<figure::Quiver>();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->label(), "Campo");
    EXPECT_EQ(q->cmap().name(), "plasma");
    figure::render_image(fig, 100.0);
    const auto& len = q->drawn_lengths();
    EXPECT_EQ(len[1], 0.0);
    EXPECT_GT(len[0], 0.0);
    // Arrows of magnitude 5 and 1 must come out equally long, so length carries no strength. The
    // colour does that, as the lookup with 5.0 below shows.
    EXPECT_NEAR(len[2], len[0], 1e-9 * len[0]);
    EXPECT_NEAR(len[3], len[0], 1e-9 * len[0]);
    EXPECT_EQ(q->arrow_color(1), q->color_of(1.0, 0.85));
    EXPECT_EQ(q->arrow_color(2), q->color_of(5.0, 0.85));
}

TEST_F(DataFixture, NoStreamlineRunsOutsideTheMeasuredRegion) {
    // A rotation measured on a diamond |x| + |y| <= 1: the mesh covers the square around it and
    // its corners lie outside the points' hull, where the field is 0.
    std::vector<double> x, y, u, v;
    for (int i = -10; i <= 10; ++i)
        for (int j = -10; j <= 10; ++j) {
            const double px = i / 10.0, py = j / 10.0;
            // The slack keeps points on the edge of the diamond when rounding lifts the sum
            // slightly above 1. Of the 441 grid points, 221 remain.
            if (std::abs(px) + std::abs(py) > 1.0 + 1e-12) continue;
            x.push_back(px);
            y.push_back(py);
            u.push_back(-py);
            v.push_back(px);
        }
    engine.plot_streamplot_experimental(ax, x, y, u, v);
    auto* s = first<figure::Streamplot>();
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(s->streamlines().empty());
    // The width of the square, 2, divided by the 59 intervals between 60 mesh nodes. Two cells of
    // tolerance put the limit at about 1.07, well short of the square's corners, where the sum is
    // 2.
    const double cell = 2.0 / 59.0;
    for (const auto& line : s->streamlines())
        for (const auto& p : line.points) EXPECT_LE(std::abs(p.x) + std::abs(p.y), 1.0 + 2.0 * cell);
}

TEST_F(DataFixture, StreamlinesNeedATriangle) {
    // All three points lie on y = x, so they span no area.
    const std::vector<double> x{0, 1, 2}, y{0, 1, 2}, u{1, 1, 1}, v{0, 0, 0};
    EXPECT_THROW(engine.plot_streamplot_experimental(ax, x, y, u, v), Error);
    EXPECT_TRUE(ax.artists().empty());
}

namespace {

struct Data3DFixture : ::testing::Test {
    plot::PlotEngine engine;
    figure::Figure fig;
    figure::Axes3D& ax = fig.add_subplot<figure::Axes3D>(1, 1, 0);

    template <class T>
    std::vector<T*> all() const {
        return ax.artists_of<T>();
    }
};

// Samples of a plane over a triangle covering half of the box 0..2 × 0..1.
const std::vector<double> kTriX{0.0, 2.0, 0.0, 0.5}, kTriY{0.0, 0.0, 1.0, 0.25};
std::vector<double> tri_z() {
    std::vector<double> z;
    // The plane 5 + x - 4y gives 5, 7, 1 and 4.5 at the four points. The lowest and highest, 1 and
    // 7, are the colour limits expected of the surface.
    for (std::size_t i = 0; i < kTriX.size(); ++i) z.push_back(5.0 + kTriX[i] - 4.0 * kTriY[i]);
    return z;
}

}  // namespace

TEST_F(Data3DFixture, InterpolatedSurfaceCoversTheWholeMeshOnOneScale) {
    const struct {
        const char* style;
        bool wigner;
    } cases[] = {{"Cubo Completo", false}, {"Invisível", false}, {"Estética Wigner", true}};
    for (const auto& c : cases) {
        ax.clear();
        // Set by hand so that each case sees only the axis state produced by its own style.
        ax.set_axis_off(false);
        auto surface = engine.plot_surface_3d_experimental(ax, kTriX, kTriY, tri_z(), "viridis", 0.9, 0.7, c.style);
        ASSERT_NE(surface, nullptr);
        // Outside the triangle the mesh holds the lowest sample, so every face is drawn.
        EXPECT_EQ(surface->face_count(), 79u * 79u) << c.style;
        EXPECT_DOUBLE_EQ(surface->norm()->vmin(), 1.0);
        EXPECT_DOUBLE_EQ(surface->norm()->vmax(), 7.0);
        EXPECT_EQ(surface->alpha(), 0.9);
        EXPECT_EQ(ax.axis_off(), c.wigner) << c.style;
        const auto floors = all<figure::FlatContourf3D>();
        EXPECT_EQ(all<figure::Surface3D>().size(), c.wigner ? 2u : 1u) << c.style;
        ASSERT_EQ(floors.size(), c.wigner ? 1u : 0u) << c.style;
        if (c.wigner) {
            // The floor lies at the lowest sample, 1, and shares the surface's norm, so a colour
            // means the same value on both.
            EXPECT_EQ(floors[0]->offset(), 1.0);
            EXPECT_EQ(floors[0]->norm(), surface->norm());
            EXPECT_EQ(floors[0]->alpha(), 0.7);
        }
    }
}

TEST_F(Data3DFixture, ScatterIsDepthShadedUnderItsLabel) {
    const std::vector<double> x{0, 1, 2, 3, 4}, y{0, 1, 0, 1, 0}, z{0, 4, 1, 3, 2};
    engine.plot_scatter_3d(ax, x, y, z);
    const auto points = all<figure::Scatter3D>();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->label(), "Dados");
    figure::render_image(fig, 100.0);
    const auto& alphas = points[0]->drawn_alphas();
    ASSERT_EQ(alphas.size(), 5u);
    const auto [lo, hi] = std::minmax_element(alphas.begin(), alphas.end());
    EXPECT_LE(*hi, 0.8 + 1e-12);
    // A strict comparison: a uniform opacity would pass the upper limit above but fail here.
    EXPECT_LT(*lo, *hi);
    EXPECT_THROW(engine.plot_scatter_3d(ax, x, y, z, "cor-nenhuma"), Error);
}

TEST_F(Data3DFixture, SurfaceNeedsPointsOffOneLine) {
    // The points all satisfy y = x + 1, so no triangle can be formed however many there are.
    const std::vector<double> x{0, 1, 2, 3}, y{1, 2, 3, 4}, z{1, 2, 3, 4};
    try {
        engine.plot_surface_3d_experimental(ax, x, y, z);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Falha na interpolação: ", 0), 0u);
    }
    EXPECT_TRUE(ax.artists().empty());
}
