// Odd windows and resolutions a project file or a typo can bring: every renderer either draws or
// raises a Portuguese error, and the figure still renders afterwards.
#include "plot/plot_engine.h"

#include "figure/axes3d.h"
#include "figure/export.h"
#include "figure/figure.h"
#include "figure/polar_axes.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace velorim;

namespace {

// Runs the renderers on windows, resolutions and columns that make little sense, and accepts
// either a drawing or an Error with a message. The main test crosses a table of windows with a
// table of renderers, so a new case is one more row in either. A pair gets its own figure, while
// the engine is shared, so a failed call must not spoil the next one. The figure is rendered to an
// image even after an Error, so whatever a failed call left in it has to be drawable.
struct Window {
    const char* what;
    double lo, hi;
    int res;
};

// Renderers with two ranges use lo and hi for both x and y. In the huge window x*y reaches 1e600
// and overflows to infinity; in the tiny one it falls to 0.
const Window kWindows[] = {
    {"empty window", 1.0, 1.0, 50},       {"reversed", 3.0, -3.0, 40},  {"no samples", -1.0, 1.0, 0},
    {"negative resolution", -1.0, 1.0, -7}, {"one sample", -1.0, 1.0, 1}, {"two samples", -1.0, 1.0, 2},
    {"not a number", NAN, 1.0, 30},        {"infinite", -INFINITY, INFINITY, 30},
    {"tiny", 1e-300, 2e-300, 30},          {"huge", -1e300, 1e300, 30},
};

using Draw = std::function<void(plot::PlotEngine&, figure::Figure&, const Window&)>;

struct Renderer {
    const char* name;
    Draw draw;
};

const expr::ParameterMap& params(plot::PlotEngine& e) {
    // Parsed once, by the engine of the first call. Later calls get the same map whatever engine
    // they pass.
    static const auto p = e.parser.parse_parameters("BOX=caixa");
    return p;
}

figure::Axes3D& axes3d(figure::Figure& f) { return f.add_subplot<figure::Axes3D>(1, 1, 0); }
figure::Axes& axes2d(figure::Figure& f) { return f.add_subplot(1, 1, 0); }

const Renderer kRenderers[] = {
    {"curves", [](auto& e, auto& f, const Window& w) {
         // sin(x)/x is 0/0 at x = 0 and log(x) has no real value below it, so even a plain window
         // such as -1..1 brings gaps.
         e.plot_multiple_2d(axes2d(f), {"sin(x)/x", "log(x)"}, w.lo, w.hi, w.res, params(e));
     }},
    {"polar", [](auto& e, auto& f, const Window& w) {
         // f is an auto parameter, so its type is not known here; without the word template the <
         // would be read as less-than.
         e.plot_polar(f.template add_subplot<figure::PolarAxes>(1, 1, 0), "1/x", w.lo, w.hi, w.res, params(e));
     }},
    {"parametric", [](auto& e, auto& f, const Window& w) {
         e.plot_parametric(axes2d(f), "cos(x)", "sqrt(x)", w.lo, w.hi, w.res, params(e));
     }},
    {"surface", [](auto& e, auto& f, const Window& w) {
         // The section at 0 lies outside some of the windows, such as 1..1.
         e.plot_surface_3d_advanced(axes3d(f), "x*y", w.lo, w.hi, w.lo, w.hi, w.res, params(e), "viridis", 0.9,
                                    0.85, true, {{0.0, 2.0, "corte"}});
     }},
    {"wigner", [](auto& e, auto& f, const Window& w) {
         e.plot_surface_3d_advanced(axes3d(f), "x*y", w.lo, w.hi, w.lo, w.hi, w.res, params(e), "viridis", 0.9,
                                    0.85, false, {}, "Estética Wigner");
     }},
    {"map", [](auto& e, auto& f, const Window& w) {
         e.plot_map_2d(axes2d(f), "x+y", w.lo, w.hi, w.lo, w.hi, w.res, params(e));
     }},
    {"contour", [](auto& e, auto& f, const Window& w) {
         e.plot_contour(axes2d(f), "x*y", w.lo, w.hi, w.lo, w.hi, w.res, params(e));
     }},
    {"contourf", [](auto& e, auto& f, const Window& w) {
         e.plot_contourf(axes2d(f), "x*y", w.lo, w.hi, w.lo, w.hi, w.res, params(e));
     }},
    {"arrows", [](auto& e, auto& f, const Window& w) {
         e.plot_vector_field(axes2d(f), "y", "-x", w.lo, w.hi, w.lo, w.hi, w.res, params(e));
     }},
    {"streamlines", [](auto& e, auto& f, const Window& w) {
         e.plot_streamplot(axes2d(f), "y", "-x", w.lo, w.hi, w.lo, w.hi, w.res, params(e));
     }},
};

}  // namespace

TEST(HostileInput, EveryRendererDrawsOrRaisesAndTheFigureStillRenders) {
    plot::PlotEngine engine;
    for (const auto& r : kRenderers)
        for (const auto& w : kWindows) {
            figure::Figure fig(4.0, 3.0, 50.0);
            try {
                // No window is tied to an outcome: drawing is as good as an Error. An exception of
                // another type is not caught and fails the test.
                r.draw(engine, fig, w);
            } catch (const Error& e) {
                EXPECT_FALSE(std::string(e.what()).empty()) << r.name << ", " << w.what;
            }
            const QImage image = figure::render_image(fig, 50.0);
            EXPECT_FALSE(image.isNull()) << r.name << ", " << w.what;
        }
}

TEST(HostileInput, ResolutionsBeyondMemoryAreRefused) {
    plot::PlotEngine engine;
    figure::Figure fig;
    auto& ax = fig.add_subplot(1, 1, 0);
    // 100000 samples a side are 10^10 values, 80 GB as doubles, so the refusal has to come before
    // the grid is allocated; running out of memory would raise std::bad_alloc, not Error.
    EXPECT_THROW(engine.plot_contourf(ax, "x*y", -1, 1, -1, 1, 100000, params(engine)), Error);
    // Two billion still fits a 32-bit int, whose largest value is 2147483647, so it does not turn
    // negative on the way in.
    EXPECT_THROW(engine.plot_multiple_2d(ax, {"x"}, -1, 1, 2'000'000'000, params(engine)), Error);
    // The refusals must also come before an artist joins the axes.
    EXPECT_TRUE(ax.artists().empty());
}

TEST(HostileInput, ColumnRenderersRefuseBrokenColumnsWithoutCrashing) {
    const double nan = NAN;
    const struct {
        const char* what;
        std::vector<double> x, y, z;
        bool positions_fail;  // no triangulation: the streamlines fail too
    } cases[] = {
        {"empty", {}, {}, {}, true},
        {"lengths differ", {0, 1, 0, 1}, {0, 0, 1}, {1, 2, 3, 4}, true},
        {"not a number", {0, 1, 0, nan}, {0, 0, 1, 1}, {1, 2, 3, 4}, true},
        {"values not a number", {0, 1, 0}, {0, 0, 1}, {nan, nan, nan}, false},
    };
    plot::PlotEngine engine;
    for (const auto& c : cases) {
        figure::Figure fig(4.0, 3.0, 50.0);
        auto& ax3 = fig.add_subplot<figure::Axes3D>(1, 2, 0);
        auto& ax2 = fig.add_subplot(1, 2, 1);
        EXPECT_THROW(engine.plot_surface_3d_experimental(ax3, c.x, c.y, c.z), Error) << c.what;
        // In the last case the three positions form a proper triangle and only the values are NaN.
        // The surface still refuses, but the streamlines, which take z as both components, must go
        // through without an Error.
        if (c.positions_fail)
            EXPECT_THROW(engine.plot_streamplot_experimental(ax2, c.x, c.y, c.z, c.z), Error) << c.what;
        else
            engine.plot_streamplot_experimental(ax2, c.x, c.y, c.z, c.z);
        // Either outcome will do for these two; what counts is that the figure they share still
        // renders.
        try {
            engine.plot_scatter_3d(ax3, c.x, c.y, c.z);
            engine.plot_vector_field_experimental(ax2, c.x, c.y, c.z, c.z);
        } catch (const Error&) {
        }
        EXPECT_FALSE(figure::render_image(fig, 50.0).isNull()) << c.what;
    }
}
