// Draws every renderer into the tests' gallery folder (plot_*.png) for a person to look at; each
// picture is also checked to show the artists its renderer is for.
#include "plot/plot_engine.h"

#include "figure/axes3d.h"
#include "figure/colorbar.h"
#include "figure/contourf.h"
#include "figure/export.h"
#include "figure/figure.h"
#include "figure/image.h"
#include "figure/legend.h"
#include "figure/polar_axes.h"
#include "figure/surface3d.h"

#include "support/gallery_output.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <functional>
#include <random>

using namespace velorim;
using test_support::kGalleryDpi;

namespace {


// `kinds` are the artists the picture is about, each of which must show.
void save(figure::Figure& fig, const std::string& name, const std::vector<std::string>& kinds) {
    // The prefix keeps these pictures apart from the batch_ ones, which go through the same
    // helper.
    test_support::save_gallery(fig, "plot_" + name, kinds);
}

// Columns of one data set: the same index in all five vectors is the same point, with z its value
// and (u, v) its vector. Whoever takes a part must cut the columns alike.
struct Scattered {
    std::vector<double> x, y, z, u, v;
};

// 400 random points of a bump and of a vortex around it, over −3..3.
Scattered scattered_samples() {
    // The fixed seed gives the same points on every run, so pictures can be compared between runs.
    // Another standard library may map the generator's numbers to the range differently.
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> d(-3.0, 3.0);
    Scattered s;
    for (int i = 0; i < 400; ++i) {
        const double x = d(gen), y = d(gen);
        s.x.push_back(x);
        s.y.push_back(y);
        s.z.push_back(std::exp(-(x * x + y * y) / 2.0) * std::cos(x));
        // At (1, 0) the vector is (0, 1), so the turn is counter-clockwise. At (0, 1) it is (-1,
        // -0.3): the extra term pulls towards y = 0 and makes the vortex spiral inwards.
        s.u.push_back(-y);
        s.v.push_back(x - 0.3 * y);
    }
    return s;
}

struct GalleryFixture : ::testing::Test {
    plot::PlotEngine engine;
    figure::Figure fig{10.0, 7.0, kGalleryDpi};
    expr::ParameterMap box(const std::string& extra = "") {
        // The extra lines land between the constants and the box. The box's text is written out by
        // hand, so it has to change together with A and k.
        return engine.parser.parse_parameters("A=2\nk=1.5\n" + extra + "\nBOX=A = 2, k = 1.5");
    }
    // Adds a subplot at each call, so a test calls it once per picture and keeps the reference.
    figure::Axes3D& axes3d() { return fig.add_subplot<figure::Axes3D>(1, 1, 0); }
};

}  // namespace

TEST_F(GalleryFixture, Curves2D) {
    auto& ax = fig.add_subplot(1, 1, 0);
    // sqrt(x) has no real value on the left half and 1/x has its pole at 0. With an even 1000
    // samples over -10..10 no sample falls on 0 itself; the two nearest lie half a step to each
    // side.
    engine.plot_multiple_2d(ax, {"A*sin(k*x)", "cos(x)*exp(-x/5)", "sqrt(x)", "1/x"}, -10, 10, 1000, box());
    ax.legend({});
    save(fig, "curves_2d", {"line", "legend"});
}

TEST_F(GalleryFixture, Polar) {
    auto& ax = fig.add_subplot<figure::PolarAxes>(1, 1, 0);
    // One text holds three curves, parted by semicolons. sin(3*x) has negative radii over half of
    // the turn, and the constant 0.5 is a circle from an expression without x.
    engine.plot_polar(ax, "sin(3*x); 1+cos(x); 0.5", 0.0, 360.0, 500, box(), 2.0, {}, true);
    save(fig, "polar", {"line"});
}

TEST_F(GalleryFixture, Parametric) {
    auto& ax = fig.add_subplot(1, 1, 0);
    // The curve closes after 2π, about 6.283, so ending at 6.3 makes it just meet its start.
    engine.plot_parametric(ax, "sin(3*x)", "sin(2*x)", 0.0, 6.3, 800, box());
    save(fig, "parametric", {"line"});
}

TEST_F(GalleryFixture, SurfaceFullCubeWithFloorAndSections) {
    auto& ax = axes3d();
    auto surface = engine.plot_surface_3d_advanced(
        ax, "sin(sqrt(x**2+y**2))", -5, 5, -5, 5, 200, box(), "viridis", 0.9, 0.85, true,
        {{0.0, 2.5, "y = 0"}, {2.5, 2.0, "y = 2.5"}}, "Cubo Completo");
    engine.rotate_3d(ax, 30, 250);
    ax.legend({});
    figure::ColorbarOptions bar;
    bar.shrink = 0.5;
    figure::add_colorbar(fig, ax, *surface, bar);
    // The filled contours are the floor and the 3D lines are the two sections, so the extras are
    // checked as well as the surface.
    save(fig, "surface_cube_floor", {"surface3d", "contourf3d", "line3d", "legend", "colorbar_strip"});
}

TEST_F(GalleryFixture, SurfaceWigner) {
    auto& ax = axes3d();
    // The axis names travel as parameters, in the same text as A and k. The function is -1 at the
    // origin, 0 on the unit circle and positive outside it, so both halves of the colour map are
    // used.
    engine.plot_surface_3d_advanced(ax, "exp(-(x**2+y**2)/2)*(x**2+y**2-1)", -3, 3, -3, 3, 120,
                                    box("_xlabel='q'\n_ylabel='p'"), "coolwarm", 0.9, 0.85, false, {},
                                    "Estética Wigner");
    engine.rotate_3d(ax, 30, 250);
    save(fig, "surface_wigner", {"surface3d"});
}

TEST_F(GalleryFixture, SurfaceInvisibleStyle) {
    auto& ax = axes3d();
    // The floor flag is on as in the full cube, but in this style only the surface is asked for.
    engine.plot_surface_3d_advanced(ax, "cos(x)*sin(y)", -4, 4, -4, 4, 80, box(), "plasma", 0.9, 0.85, true, {},
                                    "Invisível");
    engine.rotate_3d(ax, 30, 250);
    save(fig, "surface_invisible", {"surface3d"});
}

TEST_F(GalleryFixture, SurfaceOfARootOverNegativeX) {
    auto& ax = axes3d();
    // With no real root for x < 0, half of the grid has no value; the surface and its floor must
    // show all the same.
    engine.plot_surface_3d_advanced(ax, "sqrt(x)*cos(y)", -4, 4, -4, 4, 100, box(), "viridis", 0.9, 0.85, true);
    engine.rotate_3d(ax, 30, 250);
    save(fig, "surface_sqrt", {"surface3d", "contourf3d"});
}

TEST_F(GalleryFixture, Map2D) {
    auto& ax = fig.add_subplot(1, 1, 0);
    auto image = engine.plot_map_2d(ax, "sin(x)*cos(y)", -5, 5, -3, 3, 200, box(), "inferno");
    figure::add_colorbar(fig, ax, *image);
    save(fig, "map_2d", {"image", "colorbar_strip"});
}

TEST_F(GalleryFixture, Contour) {
    auto& ax = fig.add_subplot(1, 1, 0);
    engine.plot_contour(ax, "x*y", -3, 3, -3, 3, 200, box(), "viridis");
    save(fig, "contour", {"contour"});
}

TEST_F(GalleryFixture, Contourf) {
    auto& ax = fig.add_subplot(1, 1, 0);
    auto set = engine.plot_contourf(ax, "sin(x)*cos(y)", -5, 5, -5, 5, 200, box(), "RdBu");
    figure::add_colorbar(fig, ax, *set);
    save(fig, "contourf", {"contourf", "colorbar_strip"});
}

TEST_F(GalleryFixture, VectorField) {
    auto& ax = fig.add_subplot(1, 1, 0);
    // The field (y, -x) turns clockwise: at (0, 1) it points along (1, 0).
    engine.plot_vector_field(ax, "y", "-x", -3, 3, -3, 3, 20, box());
    save(fig, "vector_field", {"quiver"});
}

TEST_F(GalleryFixture, Streamplot) {
    auto& ax = fig.add_subplot(1, 1, 0);
    // The field vanishes at points inside the window, (-1, 0) and (0, -1) among them, where a
    // streamline has no direction to follow.
    engine.plot_streamplot(ax, "1-x**2+y", "1+x-y**2", -3, 3, -3, 3, 40, box());
    save(fig, "streamplot", {"streamplot"});
}

TEST_F(GalleryFixture, Scatter3D) {
    auto& ax = axes3d();
    const auto s = scattered_samples();
    engine.plot_scatter_3d(ax, s.x, s.y, s.z);
    engine.rotate_3d(ax, 30, 250);
    ax.legend({});
    save(fig, "scatter_3d", {"scatter3d", "legend"});
}

TEST_F(GalleryFixture, InterpolatedSurfaces) {
    const auto s = scattered_samples();
    for (const char* style : {"Cubo Completo", "Estética Wigner"}) {
        // Both styles share one figure, so the previous picture is dropped first and a new axes is
        // made for each.
        fig.clear();
        auto& ax = axes3d();
        engine.plot_surface_3d_experimental(ax, s.x, s.y, s.z, "viridis", 0.9, 0.7, style);
        engine.rotate_3d(ax, 30, 250);
        // The first letter tells the two styles apart and keeps the accented name out of the file
        // name.
        save(fig, std::string("surface_experimental_") + (style[0] == 'C' ? "cube" : "wigner"), {"surface3d"});
    }
}

TEST_F(GalleryFixture, MeasuredFields) {
    const auto s = scattered_samples();
    {
        auto& ax = fig.add_subplot(1, 1, 0);
        // The first 150 of the 400 points; the four columns are cut at the same place so that they
        // still match.
        std::vector<double> x(s.x.begin(), s.x.begin() + 150), y(s.y.begin(), s.y.begin() + 150);
        std::vector<double> u(s.u.begin(), s.u.begin() + 150), v(s.v.begin(), s.v.begin() + 150);
        engine.plot_vector_field_experimental(ax, x, y, u, v);
        ax.legend({});
        save(fig, "vector_field_experimental", {"quiver", "legend"});
    }
    // The braces above have ended the first ax, so no reference to the old axes outlives this
    // call.
    fig.clear();
    // Points only inside the unit disc of radius 2: no streamline outside their hull.
    std::vector<double> x, y, u, v;
    for (std::size_t i = 0; i < s.x.size(); ++i)
        if (std::hypot(s.x[i], s.y[i]) < 2.0) {
            x.push_back(s.x[i]);
            y.push_back(s.y[i]);
            u.push_back(s.u[i]);
            v.push_back(s.v[i]);
        }
    auto& ax = fig.add_subplot(1, 1, 0);
    engine.plot_streamplot_experimental(ax, x, y, u, v);
    save(fig, "streamplot_experimental", {"streamplot"});
}
