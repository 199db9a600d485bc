/*
 * Checks the 3D surface drawing of the engine through the artists it leaves on the axes: the
 * surface, its contour floor, arrows, labels, cross-sections and text box. A test draws with one
 * of the styles, then collects artists by type with all<T>() and compares counts, positions,
 * z-orders and colour scales. Artists of one type are read in the order they were added, so the
 * indices below depend on the engine's drawing order. Where a test needs projected positions or
 * final limits, it renders the figure first.
 */
#include "plot/plot_engine.h"

#include "figure/art3d.h"
#include "figure/axes3d.h"
#include "figure/colors.h"
#include "figure/export.h"
#include "figure/figure.h"
#include "figure/surface3d.h"
#include "figure/text.h"
#include "base/error.h"
#include "plot/sampling.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velorim;

namespace {

const char* const kRipple = "sin(sqrt(x**2+y**2))";

// The ripple's extremes on the n × n grid over −5..5.
std::pair<double, double> ripple_range(std::size_t n) {
    // The scale comes from the sampled values, not from the function's true extremes. An even n
    // has no sample at 0, so the test must use the same n as the drawing it checks.
    const auto s = plot::linspace(-5.0, 5.0, n);
    double lo = INFINITY, hi = -INFINITY;
    for (double y : s)
        for (double x : s) {
            const double z = std::sin(std::sqrt(x * x + y * y));
            lo = std::min(lo, z);
            hi = std::max(hi, z);
        }
    return {lo, hi};
}

// ax refers into fig and none comes from the engine's parser, so both must stay below the members
// they use.
struct SurfaceFixture : ::testing::Test {
    plot::PlotEngine engine;
    figure::Figure fig;
    figure::Axes3D& ax = fig.add_subplot<figure::Axes3D>(1, 1, 0);
    expr::ParameterMap none = engine.parser.parse_parameters("");

    template <class T>
    std::vector<T*> all() const {
        return ax.artists_of<T>();
    }
    std::shared_ptr<figure::Surface3D> draw(const std::string& style, int res, bool floor,
                                            double xmin = -5, double xmax = 5) {
        // 0.9 is the opacity of the surface and 0.85 that of the floor.
        return engine.plot_surface_3d_advanced(ax, kRipple, xmin, xmax, -5, 5, res, none, "viridis", 0.9, 0.85,
                                               floor, {}, style);
    }
};

}  // namespace

TEST_F(SurfaceFixture, FloorProjectionLiesATwentyPercentSpanBelowTheSurface) {
    const auto [lo, hi] = ripple_range(200);
    auto surface = draw("Cubo Completo", 200, true);
    ASSERT_NE(surface, nullptr);
    const auto floors = all<figure::FlatContourf3D>();
    ASSERT_EQ(floors.size(), 1u);
    // The ripple runs from about −1 to 1, which puts the floor near −1.4.
    const double offset = lo - 0.2 * (hi - lo);
    EXPECT_NEAR(floors[0]->offset(), offset, 1e-12);
    // The z axis has to reach down to the floor, while its top stays at the surface's maximum.
    EXPECT_NEAR(ax.zlim().first, offset, 1e-12);
    EXPECT_NEAR(ax.zlim().second, hi, 1e-12);
    // One colour scale for the surface and its floor, over the surface's own range.
    EXPECT_EQ(surface->norm(), floors[0]->norm());
    EXPECT_NEAR(surface->norm()->vmin(), lo, 1e-12);
    EXPECT_NEAR(surface->norm()->vmax(), hi, 1e-12);
    EXPECT_EQ(floors[0]->alpha(), 0.85);
    EXPECT_EQ(surface->alpha(), 0.9);
    EXPECT_FALSE(ax.axis_off());
}

TEST_F(SurfaceFixture, InvisibleStyleNeverProjectsAFloor) {
    const auto [lo, hi] = ripple_range(200);
    draw("Invisível", 200, true);
    EXPECT_TRUE(all<figure::FlatContourf3D>().empty());
    // The limits are read after a render, so any change that drawing makes to them is covered. A
    // lower end well below lo would mean that room was kept for a floor.
    figure::render_image(fig, 50.0);
    EXPECT_GE(ax.zlim().first, lo - 1e-9);
}

TEST_F(SurfaceFixture, SurfaceLinesFollowTheStyle) {
    // Faces between the drawn rows and columns: (lines − 1)².
    const struct {
        const char* style;
        int res;
        std::size_t lines;
    } cases[] = {
        {"Estética Wigner", 50, 50},
        {"Estética Wigner", 400, 101},  // every 4th row and the last
        {"Cubo Completo", 400, 50},
        {"Cubo Completo", 30, 30},
        {"Invisível", 120, 50},
    };
    for (const auto& c : cases) {
        ax.clear();
        auto surface = draw(c.style, c.res, false);
        // Wigner at 400 gives (101 − 1)² = 10000 faces, the full cube at 400 gives 49² = 2401, and
        // a grid of 30 is not thinned and gives 29² = 841.
        EXPECT_EQ(surface->face_count(), (c.lines - 1) * (c.lines - 1)) << c.style << " " << c.res;
    }
}

TEST_F(SurfaceFixture, WignerFloorAndArrowAxes) {
    const struct {
        // With e as the arrow end, the label sits at 1.12 · e and the axis limit at 1.1 · e: 12.5
        // gives 14 and 13.75, −4 gives −4.48 and −4.4.
        double xmin, xmax, arrow_end, label_at, xlim_end;
    } cases[] = {
        {-10.0, 10.0, 12.5, 14.0, 13.75},
        {-20.0, -5.0, -4.0, -4.48, -4.4},
    };
    for (const auto& c : cases) {
        ax.clear();
        // The floor flag is false, yet one contour floor is expected below, because this style
        // brings its own.
        auto surface = draw("Estética Wigner", 60, false, c.xmin, c.xmax);
        EXPECT_TRUE(ax.axis_off());
        // The z-orders fix the stacking: arrows 0, pale plane 1, contour floor 2, surface 4.
        EXPECT_EQ(surface->zorder(), 4.0);
        const auto floors = all<figure::FlatContourf3D>();
        ASSERT_EQ(floors.size(), 1u);
        EXPECT_EQ(floors[0]->zorder(), 2.0);
        EXPECT_EQ(floors[0]->norm(), surface->norm());
        // Unlike the optional floor, this one lies at the surface's minimum, with no 20 percent
        // gap.
        EXPECT_DOUBLE_EQ(floors[0]->offset(), surface->norm()->vmin());
        // 17 boundaries enclose at most 16 colour bands.
        EXPECT_LE(floors[0]->boundaries().size(), 17u);
        const auto surfaces = all<figure::Surface3D>();
        ASSERT_EQ(surfaces.size(), 2u);
        EXPECT_EQ(surfaces[0]->zorder(), 1.0);  // the pale plane, 20 × 20
        EXPECT_EQ(surfaces[0]->face_count(), 19u * 19u);

        const auto lines = all<figure::Line3D>();
        ASSERT_EQ(lines.size(), 4u);  // shaft and head of x, then of y
        const auto x_shaft = lines[0]->limits3d();
        EXPECT_DOUBLE_EQ(x_shaft.xy.xmin, c.xmin);
        EXPECT_DOUBLE_EQ(x_shaft.xy.xmax, c.arrow_end);
        EXPECT_DOUBLE_EQ(x_shaft.zmin, surface->norm()->vmin());
        // The head's smallest x is the shaft's end, so the head starts there and does not reach
        // back over the shaft.
        EXPECT_EQ(lines[1]->limits3d().xy.xmin, x_shaft.xy.xmax);
        const auto y_shaft = lines[2]->limits3d();
        EXPECT_DOUBLE_EQ(y_shaft.xy.ymin, -5.0);
        // y ends at 5 · 1.25 = 6.25, and its limit at 6.25 · 1.1 = 6.875.
        EXPECT_DOUBLE_EQ(y_shaft.xy.ymax, 6.25);
        for (const auto* l : lines) EXPECT_EQ(l->zorder(), 0.0);
        EXPECT_DOUBLE_EQ(ax.xlim().second, c.xlim_end);
        EXPECT_DOUBLE_EQ(ax.ylim().second, 6.875);

        const auto texts = all<figure::Text3D>();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0]->text(), "x");
        EXPECT_EQ(texts[1]->text(), "y");
        // The label's extent and the projection are compared as drawn, so the render has to come
        // first.
        figure::render_image(fig, 100.0);
        const QPointF at = ax.project3d(c.label_at, 0.0, surface->norm()->vmin());
        EXPECT_NEAR(texts[0]->extent().center().x(), at.x(), 2.0);
        EXPECT_NEAR(texts[0]->extent().center().y(), at.y(), 2.0);
    }
}

TEST_F(SurfaceFixture, WignerAxisNamesComeFromTheParameters) {
    // Single and double quotes are both accepted and removed, and the names replace the default x
    // and y at the arrows.
    const auto p = engine.parser.parse_parameters("_xlabel='q'\n_ylabel=\"p\"");
    engine.plot_surface_3d_advanced(ax, "exp(-x**2-y**2)", -2, 2, -2, 2, 30, p, "magma", 0.9, 0.85, false, {},
                                    "Estética Wigner");
    const auto texts = all<figure::Text3D>();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text(), "q");
    EXPECT_EQ(texts[1]->text(), "p");
}

TEST_F(SurfaceFixture, CrossSectionsTakeTheNearestRowAndCycleTheirColours) {
    // Five rows at y = −2, −1, 0, 1, 2.
    const std::vector<plot::CrossSection> cuts{
        {0.5, 3.0, "meio"}, {0.7, 2.0, "b"}, {-1.5, 2.0, "c"}, {9.0, 2.0, "d"}, {-0.2, 2.0, "e"}, {1.0, 1.0, "f"}};
    engine.plot_surface_3d_advanced(ax, "x+10*y", -2, 2, -2, 2, 5, none, "viridis", 0.9, 0.85, false, cuts);
    const auto lines = all<figure::Line3D>();
    ASSERT_EQ(lines.size(), cuts.size());
    // 0.5 and −1.5 are ties and take the lower row (0 and −2), 9 is held at the last row, and −0.2
    // goes to 0.
    const double rows[] = {0.0, 1.0, -2.0, 2.0, 0.0, 1.0};
    // There are five colours, so the sixth cut starts again with the first.
    const char* colours[] = {"#c0392b", "#2c3e50", "#8e44ad", "#27ae60", "#e67e22", "#c0392b"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto lim = lines[i]->limits3d();
        // Equal y limits show that the whole line stays within one row.
        EXPECT_EQ(lim.xy.ymin, rows[i]) << i;
        EXPECT_EQ(lim.xy.ymax, rows[i]) << i;
        // x + 10y is smallest at x = −2, so the row y = 1 starts at 8.
        EXPECT_DOUBLE_EQ(lim.zmin, -2.0 + 10.0 * rows[i]);
        EXPECT_EQ(figure::to_hex(lines[i]->color()), colours[i]) << i;
        EXPECT_EQ(lines[i]->label(), cuts[i].label);
        EXPECT_EQ(lines[i]->zorder(), 10.0);
    }
}

TEST_F(SurfaceFixture, TheRealPartOfARootIsDrawnWhereItExists) {
    // sqrt(x) over −1..1: only the columns with x >= 0 make faces; the scale is 0..1.
    auto surface = engine.plot_surface_3d_advanced(ax, "sqrt(x)+0*y", -1, 1, -1, 1, 21, none, "viridis", 0.9, 0.85,
                                                   true);
    // 21 samples step by 0.1; x = 0 to 1 covers 11 columns and thus 10 faces in each of the 20
    // strips.
    EXPECT_EQ(surface->face_count(), 20u * 10u);
    EXPECT_DOUBLE_EQ(surface->norm()->vmin(), 0.0);
    EXPECT_DOUBLE_EQ(surface->norm()->vmax(), 1.0);
    EXPECT_DOUBLE_EQ(all<figure::FlatContourf3D>()[0]->offset(), -0.2);
    // 1/x: the infinite column at x = 0 is a gap and stretches nothing.
    ax.clear();
    surface = engine.plot_surface_3d_advanced(ax, "1/x+0*y", -1, 1, -1, 1, 21, none);
    // The samples nearest the gap are x = ±0.1, which give ±10.
    EXPECT_NEAR(surface->norm()->vmin(), -10.0, 1e-9);
    EXPECT_NEAR(surface->norm()->vmax(), 10.0, 1e-9);
}

TEST_F(SurfaceFixture, FailuresDrawNothingAndTheBoxIsFlatOnTheAxes) {
    const auto p = engine.parser.parse_parameters("BOX=Onda");
    // The same parameters work with x*y further down, so these errors come from the expression and
    // from the colour map name. Both must be raised before anything is added: a late map lookup in
    // the Wigner style would leave its plane or arrows behind.
    EXPECT_THROW(engine.plot_surface_3d_advanced(ax, "x^2", -1, 1, -1, 1, 20, p), Error);
    EXPECT_THROW(engine.plot_surface_3d_advanced(ax, "x*y", -1, 1, -1, 1, 20, p, "sem-mapa", 0.9, 0.85, true, {},
                                                 "Estética Wigner"),
                 Error);
    EXPECT_TRUE(ax.artists().empty());

    engine.plot_surface_3d_advanced(ax, "x*y", -1, 1, -1, 1, 20, p);
    const auto texts = all<figure::Text>();
    ASSERT_EQ(texts.size(), 1u);
    // Axes fractions tie the box to the lower right corner of the axes instead of to a point in
    // the 3D data.
    EXPECT_EQ(texts[0]->props().coords, figure::Coords::AxesFraction);
    EXPECT_EQ(texts[0]->x(), 0.98);
    EXPECT_EQ(texts[0]->y(), 0.02);

    engine.rotate_3d(ax, 30.0, 250.0);
    EXPECT_EQ(ax.elev(), 30.0);
    // Angles are compared modulo 360, so an azimuth stored as −110 also counts as 250.
    EXPECT_NEAR(std::remainder(ax.azim() - 250.0, 360.0), 0.0, 1e-12);
}

TEST_F(SurfaceFixture, ConstantsAndComplexValuesDrawTheirRealSurface) {
    // The expression has no variable, so its single value has to fill the whole 20 × 20 grid. The
    // floor is requested as well, with a span of zero.
    auto flat = engine.plot_surface_3d_advanced(ax, "2", -1, 1, -1, 1, 20, none, "viridis", 0.9, 0.85, true);
    EXPECT_EQ(flat->face_count(), 19u * 19u);
    EXPECT_EQ(flat->norm()->vmin(), 2.0);
    EXPECT_EQ(flat->norm()->vmax(), 2.0);
    ax.clear();
    // Y_1^1 is −sqrt(3/(8π)) · sin(phi) · e^(i·theta): its real part peaks at theta = 0, phi = π/2.
    auto harmonic = engine.plot_surface_3d_advanced(ax, "sph_harm(1, 1, x, y)", -3.14159, 3.14159, 0, 3.14159, 41,
                                                    none);
    // The peak is about 0.3455. With 41 samples one falls in the middle of each range, at theta =
    // 0 and phi = π/2, so the grid comes well within the tolerance.
    EXPECT_NEAR(harmonic->norm()->vmax(), std::sqrt(3.0 / (8.0 * M_PI)), 1e-3);
    EXPECT_NEAR(harmonic->norm()->vmin(), -std::sqrt(3.0 / (8.0 * M_PI)), 1e-3);
}
