// Writes one PNG per field, map and 3D kind into the tests' gallery folder for a person to compare with the same
// figures drawn by the reference plotting library (tests/fixtures/figure2/render_peer_gallery.py).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "figure/art3d.h"
#include "figure/axes3d.h"
#include "figure/colorbar.h"
#include "figure/contour.h"
#include "figure/contourf.h"
#include "figure/export.h"
#include "figure/figure.h"
#include "figure/image.h"
#include "figure/legend.h"
#include "figure/polar_axes.h"
#include "figure/quiver.h"
#include "figure/streamplot.h"
#include "figure/surface3d.h"
#include "fields_samples.h"
#include "support/gallery_output.h"

namespace velorim::figure {
namespace {

using testing::linspace;
using testing::sample_field;
using testing::sample_grid;

// `kinds` are the artists the picture is about, each of which must show.
void save(Figure& fig, const std::string& name, const std::vector<std::string>& kinds) {
    // The prefix keeps these pictures apart from those of the other gallery tests, which go
    // through the same save_gallery. The last false leaves out the PDF.
    test_support::save_gallery(fig, "fields_" + name, kinds, {{100.0, true, 0.1}, false});
}

double sin_cos(double x, double y) { return std::sin(x) * std::cos(y); }
// Depends only on the distance from the origin and stays within -1 to 1, the range the 3D tests
// give to Normalize.
double ripple(double x, double y) { return std::sin(std::sqrt(x * x + y * y)); }

TEST(GalleryFields, ImageWithColorbar) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    const GridData g = sample_grid(200, -10, 10, sin_cos);
    ImageProps ip;
    ip.cmap = "inferno";
    // The four numbers are the x and y extent. They repeat the range passed to sample_grid, and
    // the two must be changed together or the axes would show wrong coordinates.
    auto im = imshow(ax, g.z, g.rows(), g.cols(), -10, 10, -10, 10, ip);
    add_colorbar(fig, ax, *im);
    ax.set_title("imshow sin(x)·cos(y)");
    save(fig, "image", {"image", "colorbar_strip"});
}

TEST(GalleryFields, ContourLinesLabelled) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    ContourProps props;
    props.n_levels = 20;
    // x·y is a saddle: its level lines are hyperbolas, and the zero level is the pair of axes
    // crossing at the origin, a hard spot for line tracing.
    auto cs = contour(ax, sample_grid(200, -10, 10, [](double x, double y) { return x * y; }), props);
    cs->clabel(9);
    ax.set_title("contour x·y, 20 levels");
    save(fig, "contour_xy", {"contour"});
}

TEST(GalleryFields, FilledContoursWithColorbar) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    ContourfProps props;
    props.n_levels = 50;
    auto cf = contourf(ax, sample_grid(200, -10, 10, sin_cos), props);
    add_colorbar(fig, ax, *cf);
    save(fig, "contourf", {"contourf", "colorbar_strip"});
}

TEST(GalleryFields, ArrowField) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    // The vector (y, -x) turns clockwise around the origin: at (10, 0) it points straight down. It
    // is as long as the distance from the origin.
    const auto f = sample_field(20, -10, 10, [](double x, double y) { return std::pair{y, -x}; });
    std::vector<double> u = f.u, v = f.v, c = f.speed;
    // Scales each vector to unit length, so that arrows show direction alone while `c` keeps the
    // unscaled speed for the colour. For example (6, -8) with speed 10 becomes (0.6, -0.8). A
    // speed of zero is replaced by 1, which leaves (0, 0) as it is and avoids 0/0, a NaN.
    for (size_t i = 0; i < u.size(); ++i) {
        const double s = f.speed[i] == 0.0 ? 1.0 : f.speed[i];
        u[i] /= s;
        v[i] /= s;
    }
    QuiverProps props;
    props.cmap = "plasma";
    props.alpha = 0.85;
    quiver(ax, f.px, f.py, u, v, c, props);
    save(fig, "quiver", {"quiver"});
}

TEST(GalleryFields, Streamlines) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    const auto f = sample_field(40, -10, 10, [](double x, double y) { return std::pair{y, -x}; });
    StreamplotProps props;
    props.density = 1.2;
    props.cmap = "plasma";
    // Takes the unscaled components, unlike the quiver picture, with the speed again passed
    // separately.
    streamplot(ax, f.x, f.y, f.u, f.v, f.speed, props);
    save(fig, "streamplot", {"streamplot"});
}

TEST(GalleryFields, Polar) {
    Figure fig;
    auto& ax = fig.add_subplot<PolarAxes>(1, 1, 0);
    const auto t = linspace(0, 2 * M_PI, 400);
    std::vector<double> r1, r2;
    // 1 + cos(a) falls from 2 to 0 at π and rises again. The absolute value turns sin(3a) into six
    // petals and keeps the radius from going negative.
    for (double a : t) r1.push_back(1 + std::cos(a)), r2.push_back(std::abs(std::sin(3 * a)));
    LineProps lp;
    lp.label = "1+cos(θ)";
    ax.plot(t, r1, lp);
    lp.label = "|sin(3θ)|";
    ax.plot(t, r2, lp);
    ax.set_title("polar");
    save(fig, "polar", {"line"});
}

void surface_figure(double elev, double azim, const std::string& name) {
    Figure fig;
    auto& ax = fig.add_subplot<Axes3D>(1, 1, 0);
    const GridData g = sample_grid(200, -10, 10, ripple);
    // One Normalize is shared by the surface and the flat contours, so a colour means the same
    // height on both and the colorbar made from the surface holds for the contours too.
    const auto norm = std::make_shared<Normalize>(-1.0, 1.0);
    SurfaceProps sp;
    sp.norm = norm;
    sp.alpha = 0.9;
    sp.antialiased = false;
    auto surf = plot_surface(ax, g, sp);
    FlatContourProps fp;
    fp.norm = norm;
    fp.alpha = 0.85;
    // Gives -1.4, a fifth of the height span of 2 below the lowest point of the surface, so the
    // flat contours do not touch it.
    const double offset = -1.0 - 0.2 * 2.0;
    contourf_on_plane(ax, g, offset, fp);
    // The lower limit has to reach the contour plane, which lies outside the surface's own range
    // of -1 to 1.
    ax.set_zlim(offset, 1.0);
    ax.view_init(elev, azim);
    ax.set_xlabel("x");
    ax.set_ylabel("y");
    ax.set_zlabel("z");
    ColorbarOptions cb;
    cb.shrink = 0.5;
    add_colorbar(fig, ax, *surf, cb);
    save(fig, name, {"surface3d", "contourf3d", "colorbar_strip"});
}

// Covers views from above, from below (-30) and straight along the z axis (90 and -90), where that
// axis shrinks to a point on the screen. The angles are part of each name, so no picture
// overwrites another.
TEST(GalleryFields, SurfaceFromSeveralAngles) {
    surface_figure(30, 250, "surface_30_250");
    surface_figure(30, -60, "surface_30_-60");
    surface_figure(60, 120, "surface_60_120");
    surface_figure(-30, 45, "surface_-30_45");
    surface_figure(90, 0, "surface_90_0");
    surface_figure(-90, 30, "surface_-90_30");
}

TEST(GalleryFields, HiddenAxesFloorAndArrows) {
    Figure fig;
    auto& ax = fig.add_subplot<Axes3D>(1, 1, 0);
    const GridData g = sample_grid(100, -10, 10, ripple);
    const auto norm = std::make_shared<Normalize>(-1.0, 1.0);
    SurfaceProps floor;
    floor.color = "whitesmoke";
    floor.alpha = 0.85;
    floor.rstride = floor.cstride = 1;
    // Floor, contours and axis arrows all lie in the plane z = -1, where depth cannot order them.
    // The explicit values do: arrows 0, floor 1, contours 2, surface 4.
    floor.zorder = 1;
    plot_surface(ax, sample_grid(20, -10, 10, [](double, double) { return -1.0; }), floor);
    FlatContourProps fp;
    fp.n_levels = 15;
    fp.norm = norm;
    fp.alpha = 0.85;
    fp.zorder = 2;
    contourf_on_plane(ax, g, -1.0, fp);
    SurfaceProps sp;
    sp.norm = norm;
    sp.alpha = 0.9;
    sp.rstride = sp.cstride = 1;
    sp.zorder = 4;
    plot_surface(ax, g, sp);
    ax.set_axis_off(true);
    LineProps arrow;
    arrow.color = "black";
    arrow.linewidth_pt = 1.5;
    arrow.zorder = 0;
    // With the axis frame off, these two lines stand in for the x and y axes. They run to 12.5,
    // past the data's edge at 10, and the letters follow at 14 and 14.4.
    plot3d(ax, {-10, 12.5}, {0, 0}, {-1, -1}, arrow);
    plot3d(ax, {0, 0}, {-10, 12.5}, {-1, -1}, arrow);
    TextProps tp;
    tp.font.size_pt = 18;
    tp.ha = "center";
    tp.va = "center";
    text3d(ax, 14, 0, -1, "x", tp);
    text3d(ax, 0, 14.4, -1, "y", tp);
    ax.set_xlim(-10, 13.75);
    ax.set_ylim(-10, 13.75);
    ax.set_zlim(-1, 1);
    ax.view_init(30, 250);
    // A flat text placed in axes fractions, so the view angle does not move it. It counts as
    // "text", while the axis letters count as "text3d".
    TextProps overlay;
    overlay.coords = Coords::AxesFraction;
    overlay.has_box = true;
    ax.text(0.02, 0.95, "a = 1", overlay);
    save(fig, "surface_axis_off", {"surface3d", "contourf3d", "line3d", "text3d", "text"});
}

TEST(GalleryFields, ScatterLinesAndLegend3D) {
    Figure fig;
    auto& ax = fig.add_subplot<Axes3D>(1, 1, 0);
    std::vector<double> x, y, z;
    for (int i = 0; i < 200; ++i) {
        const double t = i * 0.1;
        // A spiral whose radius equals its height, so it widens like a cone up to t = 19.9.
        x.push_back(std::cos(t) * t), y.push_back(std::sin(t) * t), z.push_back(t);
    }
    ScatterProps sp;
    sp.color = "#2980b9";
    sp.alpha = 0.8;
    sp.size_pt2 = 30;
    sp.marker = "s";
    sp.label = "Dados";
    scatter3d(ax, x, y, z, sp);
    LineProps lp;
    lp.color = "#c0392b";
    lp.linewidth_pt = 2;
    lp.label = "Corte 50%";
    // A straight line along x at y = 0 and z = 10, about half the height of the spiral. The three
    // vectors must have the same length, here 50.
    plot3d(ax, linspace(-20, 20, 50), std::vector<double>(50, 0.0), std::vector<double>(50, 10.0), lp);
    ax.legend(LegendOptions{});
    ax.view_init(20, 300);
    save(fig, "scatter3d", {"scatter3d", "line3d", "legend"});
}

}  // namespace
}  // namespace velorim::figure
