// Figure rendering and export: the same figures bench/peer_figure.py times with matplotlib.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <vector>

#include "figure/export.h"
#include "figure/figure.h"
#include "figure/legend.h"
#include "figure/line2d.h"

using namespace velorim::figure;

namespace {

constexpr int kCurves = 10;
constexpr int kCurvePoints = 2000;
constexpr int kMillion = 1000000;

// Includes both ends, so n must be at least 2. The product is formed in double before the
// division, so nothing is truncated to an integer.
std::vector<double> linspace(double a, double b, int n) {
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[i] = a + (b - a) * i / (n - 1);
    return v;
}

// Gaussian noise from a fixed counter-based generator (splitmix64 + Box-Muller).
std::vector<double> noise(std::size_t n, std::uint64_t seed) {
    std::vector<double> out(n);
    // The lambda is mutable so that its state advances from call to call. It starts from the seed
    // in each call of noise(), so the same seed gives the same samples on every run.
    auto next = [state = seed]() mutable {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        // Dropping 11 bits leaves 53, as many as a double holds exactly. Scaling by 2^-53 then
        // gives a value in [0, 1).
        return ((z ^ (z >> 31)) >> 11) * (1.0 / 9007199254740992.0);
    };
    for (std::size_t i = 0; i < n; ++i) {
        // next() can return 0, whose logarithm is infinite. The floor of 1e-300 caps the radius at
        // about 37.2. Drawing u1 in its own statement also fixes the order of the two draws.
        const double u1 = std::max(next(), 1e-300);
        out[i] = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * next());
    }
    return out;
}

void curves_figure(Figure& fig) {
    Axes& ax = fig.add_subplot(1, 1, 0);
    const auto x = linspace(0.0, 10.0, kCurvePoints);
    for (int k = 0; k < kCurves; ++k) {
        std::vector<double> y(x.size());
        // Phase and amplitude both grow with k, so the last curve, k = 9, is 1.9·sin(x + 2.7).
        for (std::size_t i = 0; i < x.size(); ++i) y[i] = std::sin(x[i] + 0.3 * k) * (1 + 0.1 * k);
        LineProps p;
        p.label = "curva " + std::to_string(k + 1);
        ax.plot(x, y, p);
    }
    ax.legend(LegendOptions{});
}

void million_figure(Figure& fig) {
    // The samples are static: they are made on the first call and shared by later figures, so the
    // cost of a million noise values is not paid per iteration. y reads x while it is built and
    // must stay after it.
    static const auto x = linspace(0.0, 100.0, kMillion);
    static const auto y = [] {
        auto n = noise(kMillion, 107);
        for (std::size_t i = 0; i < n.size(); ++i) n[i] = std::sin(x[i]) + 0.1 * n[i];
        return n;
    }();
    LineProps p;
    p.linewidth_pt = 1.0;
    fig.add_subplot(1, 1, 0).plot(x, y, p);
}

// The same samples raised to exp() on a log y axis: every point goes through the logarithm.
void million_log_figure(Figure& fig) {
    million_figure(fig);
    Axes& ax = *fig.axes().front();
    auto* line = ax.artists_of<Line2D>().front();
    // Filled from the line of the first figure and then reused. This holds because million_figure
    // plots the same samples each time.
    static const std::vector<double> raised = [&] {
        std::vector<double> y = line->ydata();
        for (double& v : y) v = std::exp(v);
        return y;
    }();
    // The data is replaced before the scale changes. The original samples go below zero and have
    // no logarithm, while exp() is positive everywhere.
    line->set_ydata(raised);
    ax.set_yscale(Scale::Log);
}

std::string out_path(const char* name) {
    QDir().mkpath("bench-figure-out");
    return std::string("bench-figure-out/") + name;
}

void BM_CurvesLegendPng300Tight(benchmark::State& state) {
    for (auto _ : state) {
        // A new figure per iteration, so building it is timed together with rendering and writing
        // the file, which is overwritten each time.
        Figure fig;
        curves_figure(fig);
        save_figure(fig, out_path("curves.png"), {300.0, true, 0.1});
    }
}

// The figure built by `build` and drawn on a 1000 × 700 screen, as a redraw does.
void million_line_screen(benchmark::State& state, void (*build)(Figure&)) {
    QImage screen(1000, 700, QImage::Format_RGB32);
    for (auto _ : state) {
        Figure fig;
        build(fig);
        // The painter is destroyed at the end of each iteration, before the next one opens on the
        // same image; Qt allows one active painter per device.
        QPainter painter(&screen);
        fig.render(painter, 1000, 700, 100.0);
    }
}

void BM_MillionLinePng300Tight(benchmark::State& state) {
    for (auto _ : state) {
        Figure fig;
        million_figure(fig);
        save_figure(fig, out_path("million.png"), {300.0, true, 0.1});
    }
}

// 1e12·sin(x) seen through a fixed −1…1 window: nearly every segment crosses it from far outside.
void BM_FarCurveInFixedWindowScreen(benchmark::State& state) {
    const auto x = linspace(-10.0, 10.0, kCurvePoints);
    std::vector<double> y(x.size());
    // A sample lies inside the window only where |sin(x)| is at most 1e-12, so practically all of
    // them are far outside it.
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = 1e12 * std::sin(x[i]);
    QImage screen(1000, 700, QImage::Format_RGB32);
    for (auto _ : state) {
        Figure fig;
        Axes& ax = fig.add_subplot(1, 1, 0);
        ax.set_xlim(-1, 1);
        ax.set_ylim(-1, 1);
        ax.plot(x, y, LineProps{});
        QPainter painter(&screen);
        fig.render(painter, 1000, 700, 100.0);
    }
}

}  // namespace

BENCHMARK(BM_FarCurveInFixedWindowScreen)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CurvesLegendPng300Tight)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(million_line_screen, linear, &million_figure)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(million_line_screen, log_y, &million_log_figure)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MillionLinePng300Tight)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    // Must be set before the application object exists, because its constructor picks the platform
    // plugin. The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Constructed before Initialize and alive until the benchmarks end, since Qt's text drawing
    // needs an application object. This is why the file has its own main.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
