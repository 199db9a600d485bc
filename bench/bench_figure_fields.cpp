// Field, map and 3D figures with PNG export at 300 dpi (and the filled map as PDF): the same figures
// bench/peer_figure_fields.py and group b11 of bench/peer/bench_peer.py time with matplotlib (Agg).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <string>
#include <vector>

#include "figure/axes3d.h"
#include "figure/colorbar.h"
#include "figure/contour.h"
#include "figure/contourf.h"
#include "figure/export.h"
#include "figure/figure.h"
#include "figure/quiver.h"
#include "figure/streamplot.h"
#include "figure/surface3d.h"

using namespace velorim::figure;

namespace {

constexpr size_t kMapSide = 400;
constexpr size_t kStreamSide = 40;
constexpr size_t kArrowSide = 20;

// Both ends are included. n must be at least 2, since n - 1 is a divisor and would wrap around for
// n = 0.
std::vector<double> linspace(double a, double b, size_t n) {
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = a + (b - a) * static_cast<double>(i) / static_cast<double>(n - 1);
    return v;
}

// Built once and shared by the benchmarks, so no iteration pays for its 160 000 values.
const GridData& sin_cos_grid() {
    static const GridData g = [] {
        GridData d{linspace(-10, 10, kMapSide), linspace(-10, 10, kMapSide), {}};
        // y is the outer loop, so z is stored row by row with x running fastest: the value at
        // x[i], y[j] is z[j * 400 + i]. Swapping the loops would transpose the map.
        for (double y : d.y)
            for (double x : d.x) d.z.push_back(std::sin(x) * std::cos(y));
        return d;
    }();
    return g;
}

// x and y are the n axis values. The other four hold n × n entries, one per grid point, in the
// same order as each other.
struct Field {
    std::vector<double> x, y, px, py, u, v;
};

// The vector at (x, y) is (y, -x), a clockwise turn whose speed equals the distance from the
// centre: at (1, 0) it is (0, -1).
Field rotation(size_t n) {
    Field f{linspace(-3, 3, n), linspace(-3, 3, n), {}, {}, {}, {}};
    for (double y : f.y)
        for (double x : f.x) {
            f.px.push_back(x);
            f.py.push_back(y);
            f.u.push_back(y);
            f.v.push_back(-x);
        }
    return f;
}

std::string out_path(const char* name) {
    QDir().mkpath("bench-figure-out");
    return std::string("bench-figure-out/") + name;
}

// Keeps the resolution and margins the same for all the PNG cases, so their times can be compared.
void save_png(Figure& fig, const char* name) { save_figure(fig, out_path(name), {300.0, true, 0.1}); }

void BM_ContourfColorbarPng300(benchmark::State& state) {
    for (auto _ : state) {
        Figure fig;
        Axes& ax = fig.add_subplot(1, 1, 0);
        ContourfProps p;
        p.n_levels = 50;
        auto cf = contourf(ax, sin_cos_grid(), p);
        // Comes after contourf because the colour bar is made from the set that it returns.
        add_colorbar(fig, ax, *cf);
        save_png(fig, "contourf.png");
    }
}

// The vector export keeps the bands as polygons (outlines with holes).
void BM_ContourfColorbarPdf(benchmark::State& state) {
    for (auto _ : state) {
        Figure fig;
        Axes& ax = fig.add_subplot(1, 1, 0);
        ContourfProps p;
        p.n_levels = 50;
        auto cf = contourf(ax, sin_cos_grid(), p);
        add_colorbar(fig, ax, *cf);
        // The settings are those of the PNG case; only the path differs, so its ending is what
        // selects PDF.
        save_figure(fig, out_path("contourf.pdf"), {300.0, true, 0.1});
    }
}

void BM_ContourLabelledPng300(benchmark::State& state) {
    for (auto _ : state) {
        Figure fig;
        Axes& ax = fig.add_subplot(1, 1, 0);
        ContourProps p;
        p.n_levels = 20;
        auto cs = contour(ax, sin_cos_grid(), p);
        cs->clabel(8);
        save_png(fig, "contour.png");
    }
}

// Finding the lines of 20 levels on the 400 × 400 grid, without drawing them.
void BM_ContourLines400(benchmark::State& state) {
    ContourProps p;
    p.n_levels = 20;
    for (auto _ : state) {
        // Made straight from the grid, without a figure, so neither axes nor painting enters the
        // time.
        const ContourSet cs(sin_cos_grid(), p);
        benchmark::DoNotOptimize(cs.lines().data());
    }
}

// The same lines drawn on screen at 100 dpi, without labels (0) and with them (1): the labels'
// share of a redraw.
void BM_ContourScreen400(benchmark::State& state) {
    // Figure and contour set are built once, outside the loop, so an iteration costs a render and
    // nothing of the line search set-up above it.
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    ContourProps p;
    p.n_levels = 20;
    auto cs = contour(ax, sin_cos_grid(), p);
    if (state.range(0) == 1) cs->clabel(9);
    for (auto _ : state) {
        const QImage img = render_image(fig, 100.0);
        benchmark::DoNotOptimize(img.constBits());
    }
    // Read after the loop, when the figure has been rendered and the labels drawn.
    state.counters["labels"] = static_cast<double>(cs->drawn_labels().size());
}

// Builds the surface with a flat contour map under it. The axes are handed back through out so
// that a caller can turn the view; the pointer is good only while fig lives.
void surface_figure(Figure& fig, Axes3D*& out) {
    auto& ax = fig.add_subplot<Axes3D>(1, 1, 0);
    const GridData& g = sin_cos_grid();
    SurfaceProps sp;
    sp.antialiased = true;
    plot_surface(ax, g, sp);
    // The lowest value of sin(x)·cos(y) is -1, and the floor lies one unit below it, at -2. The z
    // limits set further down start at this same value, so the floor is the bottom of the box.
    const double offset = -1.0 - 1.0;
    FlatContourProps fp;
    fp.n_levels = 20;
    contourf_on_plane(ax, g, offset, fp);
    ax.set_zlim(offset, 1.0);
    ax.view_init(30, 250);
    out = &ax;
}

void BM_Surface50FloorPng300(benchmark::State& state) {
    for (auto _ : state) {
        Figure fig;
        Axes3D* ax = nullptr;
        surface_figure(fig, ax);
        save_png(fig, "surface.png");
    }
}

// One step of a mouse rotation: the same figure drawn again on the screen with a new azimuth.
void BM_Surface50RotationRedraw(benchmark::State& state) {
    Figure fig;
    Axes3D* ax = nullptr;
    surface_figure(fig, ax);
    QImage screen(1000, 700, QImage::Format_ARGB32_Premultiplied);
    double azim = 250.0;
    for (auto _ : state) {
        // Every step turns the view by 2 degrees, so no redraw repeats the one before it. The
        // angle is not wrapped: from the 56th step on, set_view gets more than 360.
        azim += 2.0;
        ax->set_view(30.0, azim);
        // Lives for one iteration only, so that it has released the screen image before the next
        // painter opens on it.
        QPainter painter(&screen);
        fig.render(painter, 1000, 700, 100.0);
    }
}

void BM_StreamplotPng300(benchmark::State& state) {
    const Field f = rotation(kStreamSide);
    for (auto _ : state) {
        Figure fig;
        Axes& ax = fig.add_subplot(1, 1, 0);
        StreamplotProps p;
        p.density = 1.2;
        // Takes the n axis values with the n × n components, here 40 and 1600.
        streamplot(ax, f.x, f.y, f.u, f.v, {}, p);
        save_png(fig, "streamplot.png");
    }
}

void BM_QuiverPng300(benchmark::State& state) {
    const Field f = rotation(kArrowSide);
    for (auto _ : state) {
        Figure fig;
        Axes& ax = fig.add_subplot(1, 1, 0);
        // Takes a position for each arrow, so px and py are passed and not the axes: 400 entries
        // in each of the four arrays.
        quiver(ax, f.px, f.py, f.u, f.v);
        save_png(fig, "quiver.png");
    }
}

}  // namespace

BENCHMARK(BM_ContourfColorbarPng300)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ContourfColorbarPdf)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ContourLabelledPng300)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Here five repetitions are summarised as mean, median and deviation, which shows the spread
// between runs.
BENCHMARK(BM_ContourLines400)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// The two arguments become two separate results, and the gap between them is the cost of the
// labels.
BENCHMARK(BM_ContourScreen400)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Surface50FloorPng300)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Surface50RotationRedraw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StreamplotPng300)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QuiverPng300)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes its own options out of argc and argv here, before the benchmark library reads what
    // is left.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
