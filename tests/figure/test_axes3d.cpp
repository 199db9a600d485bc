/*
 * Exercises 3D and polar axes through their public calls, comparing projected points, limits and
 * ticks with the JSON reference or with values that can be worked out by hand. Tests that project
 * points render the figure first, because the layout is settled there and a 3D projection has no
 * result before it. Rendered pixels are compared only with plain white; finer checks read what the
 * last render left in the axes and artists, such as drawn ticks and alphas.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "figure/art3d.h"
#include "figure/axes3d.h"
#include "figure/export.h"
#include "figure/figure.h"
#include "figure/polar_axes.h"
#include "figure/surface3d.h"
#include "figure_reference.h"
#include "base/error.h"
#include "fields_samples.h"

namespace velorim::figure {
namespace {

using testing::linspace;
using testing::sample_grid;

// Stops at the first pixel that is not opaque white, so even a faint antialiased trace counts as
// drawing. An image without pixels counts as white.
bool all_white(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) return false;
    return true;
}

TEST(Axes3D, ProjectsToAxesFractionsWithTheCurrentView) {
    Figure fig;
    auto& ax = fig.add_subplot<Axes3D>(1, 1, 0);
    plot_surface(ax, sample_grid(30, -10, 10, [](double x, double y) { return std::sin(std::hypot(x, y)); }));
    EXPECT_FALSE(ax.project_to_axes_fraction(0, 0, 0));  // not laid out yet
    ax.set_xlim(-10, 10);
    ax.set_ylim(-10, 10);
    ax.set_zlim(-1, 1);
    ax.view_init(30, 250);
    // Rendered for its side effect: it lays out the axes, after which the projection below returns
    // a value. The limits and view must be set before it to match the reference.
    render_image(fig, 100.0);
    // The reference's corner (−10, −10, −1) of the familiar view.
    const QJsonObject view = testing::figure_reference()["proj3d"].toObject()["views"].toArray()[0].toObject();
    const auto corner = view["persp"].toObject()["points"].toArray()[0].toObject()["axes_frac"].toArray();
    const auto f = ax.project_to_axes_fraction(-10, -10, -1);
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->x(), corner[0].toDouble(), 1e-9);
    EXPECT_NEAR(f->y(), corner[1].toDouble(), 1e-9);
    // Dragging turns the view and moves the point; home brings both back.
    EXPECT_TRUE(ax.rotate_by_drag(40, -25));
    EXPECT_NE(ax.azim(), 250.0 - 360.0 * 0);
    const auto turned = ax.project_to_axes_fraction(-10, -10, -1);
    // Both projections use the same data point, so any distance between them comes from the
    // changed view alone.
    EXPECT_GT(std::hypot(turned->x() - f->x(), turned->y() - f->y()), 1e-3);
    ax.reset_view();
    EXPECT_DOUBLE_EQ(ax.elev(), 30.0);
    // Angles are compared modulo a full turn: an azimuth stored as -110 differs from 250 by -360,
    // whose remainder is 0, and so passes.
    EXPECT_DOUBLE_EQ(std::remainder(ax.azim() - 250.0, 360.0), 0.0);
}

// Lines and texts of plain (x, y) data sit on the floor of 3D axes, one point at a time or a whole
// array at once: both land on the reference's pixels of the floor corners.
TEST(Axes3D, FlatDataLandsOnTheFloorPointByPointAndInBatch) {
    Figure fig;
    auto& ax = fig.add_subplot<Axes3D>(1, 1, 0);
    ax.set_xlim(-10, 10);
    ax.set_ylim(-10, 10);
    ax.set_zlim(-1, 1);
    ax.view_init(30, 250);
    // The image is kept for its height, which turns the reference's upward y into the downward y
    // of device pixels: py becomes height - py.
    const QImage img = render_image(fig, 100.0);
    const QJsonObject view = testing::figure_reference()["proj3d"].toObject()["views"].toArray()[0].toObject();
    std::vector<double> xs, ys;
    std::vector<QPointF> expected;
    for (const auto& value : view["persp"].toObject()["points"].toArray()) {
        const QJsonObject point = value.toObject();
        const QJsonArray xyz = point["xyz"].toArray();
        // The two-argument projection takes no z, so only reference corners at the lower z limit,
        // -1, can be compared with it.
        if (xyz[2].toDouble() != -1.0) continue;  // only the floor's corners
        const QJsonArray px = point["px"].toArray();
        xs.push_back(xyz[0].toDouble());
        ys.push_back(xyz[1].toDouble());
        expected.emplace_back(px[0].toDouble(), img.height() - px[1].toDouble());  // the reference counts y up
    }
    // A box has four floor corners. Without this check a missing reference would leave the loop
    // below with nothing to compare, and the test would pass.
    ASSERT_EQ(expected.size(), 4u);
    std::vector<QPointF> batch;
    ax.project(xs, ys, batch);
    ASSERT_EQ(batch.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const QPointF single = ax.project(xs[i], ys[i]);
        EXPECT_NEAR(single.x(), expected[i].x(), 1e-6) << i;
        EXPECT_NEAR(single.y(), expected[i].y(), 1e-6) << i;
        EXPECT_NEAR(batch[i].x(), expected[i].x(), 1e-6) << i;
        EXPECT_NEAR(batch[i].y(), expected[i].y(), 1e-6) << i;
    }
}

TEST(Axes3D, AutoscaleGivesXAndYAMarginAndZNone) {
    const QJsonObject ref = testing::figure_reference()["proj3d"].toObject()["surface_autoscale"].toObject();
    Figure fig;
    auto& ax = fig.add_subplot<Axes3D>(1, 1, 0);
    const auto g = sample_grid(200, -10, 10, [](double x, double y) { return std::sin(std::hypot(x, y)); });
    plot_surface(ax, g);
    // The limits are requested without rendering, so they come from the surface's data and the
    // autoscale rules alone.
    ax.autoscale_view();
    EXPECT_NEAR(ax.xlim().first, testing::doubles(ref["xlim"])[0], 1e-9);
    EXPECT_NEAR(ax.ylim().second, testing::doubles(ref["ylim"])[1], 1e-9);
    EXPECT_NEAR(ax.zlim().first, testing::doubles(ref["zlim"])[0], 1e-9);
    EXPECT_NEAR(ax.zlim().second, testing::doubles(ref["zlim"])[1], 1e-9);
}

TEST(Axes3D, HiddenAxesDrawNoTicksNorPanes) {
    Figure fig(4, 4, 50);
    auto& ax = fig.add_subplot<Axes3D>(1, 1, 0);
    render_image(fig, 50.0);
    // The index runs over the three axes. Ticks are recorded by a render, so the earlier call has
    // to come first.
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(ax.drawn_ticks(k).empty());
    ax.set_axis_off(true);
    EXPECT_TRUE(all_white(render_image(fig, 50.0)));
    // The second render must also clear the ticks recorded by the first, or callers would still
    // see ticks that are no longer on the picture.
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(ax.drawn_ticks(k).empty());

    Figure polar_fig(4, 4, 50);
    auto& polar = polar_fig.add_subplot<PolarAxes>(1, 1, 0);
    EXPECT_FALSE(all_white(render_image(polar_fig, 50.0)));
    polar.set_axis_off(true);
    EXPECT_TRUE(all_white(render_image(polar_fig, 50.0)));
}

TEST(Axes3D, SurfaceSamplingRespectsStridesAndTheCap) {
    const auto g = sample_grid(200, -1, 1, [](double x, double y) { return x * y; });
    // Each case is a stride, a row count, the expected number of sampled rows and the first step,
    // on a grid of 200 rows. A stride of 0 leaves the choice to the count: 200 / 50 gives step 4,
    // so rows 0, 4, ..., 196 make 50 and the closing row 199 makes 51. A nonzero stride wins over
    // the count, so stride 1 keeps all 200 rows. A count of 400 exceeds the grid and falls back to
    // step 1.
    const struct {
        int rstride, rcount;
        size_t rows;
        size_t first_step;
    } cases[] = {{0, 50, 51, 4}, {1, 50, 200, 1}, {4, 50, 51, 4}, {0, 400, 200, 1}};
    for (const auto& c : cases) {
        SurfaceProps p;
        p.rstride = c.rstride;
        p.rcount = c.rcount;
        const Surface3D s(g, p);
        EXPECT_EQ(s.sampled_rows().size(), c.rows) << c.rstride << "/" << c.rcount;
        EXPECT_EQ(s.sampled_rows()[1] - s.sampled_rows()[0], c.first_step);
        // The last row is kept even when the step misses it, so the surface reaches its edge; with
        // step 4 the final strip spans only rows 196 to 199.
        EXPECT_EQ(s.sampled_rows().back(), 199u);
    }
}

TEST(Axes3D, ScatterDepthShadingMakesFartherPointsPaler) {
    Figure fig;
    auto& ax = fig.add_subplot<Axes3D>(1, 1, 0);
    ScatterProps p;
    p.alpha = 0.8;
    // Seen from azimuth 0 the eye is on the +x side: x = 1 is nearest.
    auto sc = scatter3d(ax, {-1, 0, 1}, {0, 0, 0}, {0, 0, 0}, p);
    // The view is set after the points are added, so the shading has to follow the view in force
    // when the figure is rendered.
    ax.view_init(0, 0);
    render_image(fig, 50.0);
    const auto& a = sc->drawn_alphas();
    EXPECT_LT(a[0], a[1]);
    EXPECT_LT(a[1], a[2]);
    // The nearest point keeps the full requested alpha; shading only takes opacity away from those
    // behind it.
    EXPECT_NEAR(a[2], 0.8, 1e-12);
}

TEST(Axes3D, AnyViewRendersWithoutFailing) {
    Figure fig(3, 3, 40);
    auto& ax = fig.add_subplot<Axes3D>(1, 1, 0);
    plot_surface(ax, sample_grid(20, -1, 1, [](double x, double y) { return x * x - y * y; }));
    plot3d(ax, {0, 1}, {0, 1}, {0, 1});
    const TextProps label;
    text3d(ax, 0, 0, 0, "origem", label);
    // The elevations include both poles, where the line of sight runs along the vertical axis, and
    // 135, which is past the pole. The azimuth -400 lies beyond a full turn.
    for (double elev : {90.0, -90.0, 0.0, 135.0})
        for (double azim : {0.0, 90.0, 250.0, -400.0}) {
            ax.view_init(elev, azim);
            EXPECT_NO_THROW(render_image(fig, 40.0)) << elev << " " << azim;
        }
}

TEST(Axes3D, SurfaceAndFloorShareOneNormalisation) {
    Figure fig;
    auto& ax = fig.add_subplot<Axes3D>(1, 1, 0);
    const auto g = sample_grid(40, -2, 2, [](double x, double y) { return x * x + y; });
    // Starts without bounds and is shared by both artists, so whichever scales it first decides
    // the colours of both. The surface is therefore added before the floor.
    const auto norm = std::make_shared<Normalize>();
    SurfaceProps sp;
    sp.norm = norm;
    auto surf = plot_surface(ax, g, sp);
    FlatContourProps fp;
    fp.norm = norm;
    fp.n_levels = 15;
    auto floor = contourf_on_plane(ax, g, -5.0, fp);
    // The surface set the bounds from its data; the floor's own levels did not move them.
    EXPECT_NEAR(norm->vmin(), -2.0, 0.01);
    EXPECT_DOUBLE_EQ(norm->vmax(), 6.0);
    EXPECT_EQ(surf->color_of(1.5), floor->color_of(1.5));
    // The floor's lowest boundary is not the lower bound, which shows that the bounds were not
    // taken from the contour levels.
    EXPECT_NE(floor->boundaries().front(), norm->vmin());
}

TEST(Axes3D, UnknownStylesAreClearErrors) {
    Figure fig;
    auto& ax = fig.add_subplot<Axes3D>(1, 1, 0);
    LineProps bad_marker;
    bad_marker.marker = "?";
    // The error has to come from the call that adds the artist, not from a later render.
    EXPECT_THROW(plot3d(ax, {0, 1}, {0, 1}, {0, 1}, bad_marker), velorim::Error);
    LineProps bad_style;
    bad_style.linestyle = "~";
    EXPECT_THROW(plot3d(ax, {0, 1}, {0, 1}, {0, 1}, bad_style), velorim::Error);
    ScatterProps bad_colour;
    bad_colour.color = "azulado";
    EXPECT_THROW(scatter3d(ax, {0}, {0}, {0}, bad_colour), velorim::Error);
    SurfaceProps bad_map;
    bad_map.cmap = "arco-iris";
    // The grid is a valid flat one, which leaves the unknown colour map name as the cause of the
    // error.
    EXPECT_THROW(plot_surface(ax, sample_grid(3, 0, 1, [](double, double) { return 0.0; }), bad_map), velorim::Error);
}

TEST(PolarAxes, AnglesRadiusAndTicksFollowTheReference) {
    const QJsonObject ref = testing::figure_reference()["polar"].toObject()["cardioid_autoscale"].toObject();
    Figure fig;
    auto& ax = fig.add_subplot<PolarAxes>(1, 1, 0);
    const auto t = linspace(0, 2 * M_PI, 1000);
    std::vector<double> r;
    // The radius peaks at 2 for angle 0 and falls towards 0 near pi.
    for (double a : t) r.push_back(1 + std::cos(a));
    ax.plot(t, r);
    std::vector<std::string> labels;
    for (const auto& l : ref["theta_labels"].toArray()) labels.push_back(l.toString().toStdString());
    EXPECT_EQ(PolarAxes::theta_labels(), labels);
    render_image(fig, 100.0);
    EXPECT_NEAR(ax.rlim().second, testing::doubles(ref["rlim"])[1], 1e-5);
    EXPECT_DOUBLE_EQ(ax.rlim().first, 0.0);
    const auto want = testing::doubles(ref["r_ticks"]);
    // Ticks can be worked out with null pointers here, since nothing is painted through this
    // context.
    RenderContext ctx(nullptr, nullptr, 100.0, 1000.0, 700.0);
    const TickSet rt = ax.rticks(ctx);
    ASSERT_EQ(rt.values.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(rt.values[k], want[k], 1e-12);
    // Angle 0 points east and angles turn counter-clockwise.
    const QPointF c = ax.project(0, 0), east = ax.project(0, 1), north = ax.project(M_PI / 2, 1);
    EXPECT_GT(east.x(), c.x());
    // Device y grows downwards, so a point further north has the smaller y.
    EXPECT_LT(north.y(), c.y());
}

}  // namespace
}  // namespace velorim::figure
