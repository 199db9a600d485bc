// The plot engine end to end: evaluation of the expression on the grid, the artists, and one
// render to a 1000 × 700 pixel image (the workspace canvas at 100 dpi). Also the scattered-data
// interpolation behind the column-data surfaces and streamlines, on the inputs of the Python peer.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

#include "figure/axes3d.h"
#include "figure/figure.h"
#include "numerics/delaunay_interpolation.h"
#include "peer_inputs.h"
#include "plot/plot_engine.h"
#include "plot/scattered_mesh.h"

using namespace velorim;

namespace {

constexpr int kResolution = 400;
// 1000 × 700 pixels at 100 dpi make a figure of 10 × 7 inches.
constexpr double kCanvasW = 1000.0, kCanvasH = 700.0, kCanvasDpi = 100.0;
constexpr const char* kRipple = "sin(sqrt(x**2+y**2))";
constexpr std::size_t kScatterPoints = 2000;

void render(figure::Figure& fig, QImage& image) {
    // The painter ends when it leaves scope, which frees the image for the next iteration: only
    // one painter may be active on an image at a time.
    QPainter painter(&image);
    fig.render(painter, kCanvasW, kCanvasH, kCanvasDpi);
}

// Qt's raster painter works fastest on premultiplied formats. The pixels start uninitialised.
QImage canvas() { return QImage(int(kCanvasW), int(kCanvasH), QImage::Format_ARGB32_Premultiplied); }

void BM_SurfaceFloor400(benchmark::State& state) {
    plot::PlotEngine engine;
    const auto params = engine.parser.parse_parameters("");
    QImage image = canvas();
    for (auto _ : state) {
        // A new figure for each iteration keeps artists from piling up across iterations; building
        // and destroying it is part of the time.
        figure::Figure fig;
        auto& ax = fig.add_subplot<figure::Axes3D>(1, 1, 0);
        engine.plot_surface_3d_advanced(ax, kRipple, -5, 5, -5, 5, kResolution, params, "viridis", 0.9, 0.85, true);
        // The view is set before render, so the image is projected from these angles.
        engine.rotate_3d(ax, 30, 250);
        render(fig, image);
    }
}

void BM_SurfaceWigner400(benchmark::State& state) {
    plot::PlotEngine engine;
    const auto params = engine.parser.parse_parameters("");
    QImage image = canvas();
    for (auto _ : state) {
        figure::Figure fig;
        auto& ax = fig.add_subplot<figure::Axes3D>(1, 1, 0);
        // Same surface and view as the floor benchmark, but with the last flag off and a named
        // style, so the difference between the two times comes from those options.
        engine.plot_surface_3d_advanced(ax, kRipple, -5, 5, -5, 5, kResolution, params, "viridis", 0.9, 0.85, false,
                                        {}, "Estética Wigner");
        engine.rotate_3d(ax, 30, 250);
        render(fig, image);
    }
}

void BM_Contourf400(benchmark::State& state) {
    plot::PlotEngine engine;
    const auto params = engine.parser.parse_parameters("");
    QImage image = canvas();
    for (auto _ : state) {
        figure::Figure fig;
        auto& ax = fig.add_subplot(1, 1, 0);
        engine.plot_contourf(ax, kRipple, -5, 5, -5, 5, kResolution, params, "viridis");
        render(fig, image);
    }
}

// The points of the peer's griddata group: 2000 uniform points over −3..3.
struct Scatter {
    std::vector<double> x, y, z, u, v;
};

Scatter peer_scatter() {
    Scatter s;
    const double scale = std::ldexp(1.0, -53);
    for (std::size_t i = 0; i < kScatterPoints; ++i) {
        // The shift leaves 53 random bits, which a double holds exactly, and the scale of 2⁻⁵³
        // maps them to 0 ≤ u < 1; so a shifted value of 2⁵² gives u = 0.5 and x = 0. x takes the
        // even indices and y the odd ones, so point 3 uses 6 and 7 and no draw is shared.
        const double x = -3.0 + 6.0 * double(peer::splitmix64(106, 2 * i) >> 11) * scale;
        const double y = -3.0 + 6.0 * double(peer::splitmix64(106, 2 * i + 1) >> 11) * scale;
        s.x.push_back(x);
        s.y.push_back(y);
        // One hill and one hollow, with extremes of about ±0.607 at x = ±1, y = 0.
        s.z.push_back(x * std::exp(-(x * x + y * y) / 2.0));
        // With v below this makes a field without divergence: ∂u/∂x = −sin x·sin y cancels ∂v/∂y,
        // so the streamlines circulate.
        s.u.push_back(std::sin(y) * std::cos(x));
        s.v.push_back(-std::cos(y) * std::sin(x));
    }
    return s;
}

void BM_InterpolateSurface80(benchmark::State& state) {
    const Scatter s = peer_scatter();
    for (auto _ : state) benchmark::DoNotOptimize(plot::interpolate_surface(s.x, s.y, s.z, 80));
}

void BM_InterpolateField60(benchmark::State& state) {
    const Scatter s = peer_scatter();
    for (auto _ : state) benchmark::DoNotOptimize(plot::interpolate_field(s.x, s.y, s.u, s.v, 60));
}

void BM_SurfaceFromColumns(benchmark::State& state) {
    plot::PlotEngine engine;
    const Scatter s = peer_scatter();
    QImage image = canvas();
    for (auto _ : state) {
        figure::Figure fig;
        auto& ax = fig.add_subplot<figure::Axes3D>(1, 1, 0);
        // Takes the raw scattered columns, so preparing the surface from them is timed together
        // with the drawing.
        engine.plot_surface_3d_experimental(ax, s.x, s.y, s.z);
        engine.rotate_3d(ax, 30, 250);
        render(fig, image);
    }
}

}  // namespace

BENCHMARK(BM_SurfaceFloor400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceWigner400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Contourf400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterpolateSurface80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterpolateField60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceFromColumns)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Has to come before the application object, whose constructor loads the platform plugin; set
    // later, it would have no effect and a machine without a display could fail to start.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Replaces BENCHMARK_MAIN because Qt's fonts need a live application while the benchmarks run.
    // Qt removes the arguments it knows from argv, and Initialize then reads the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
