// The experimental window end to end, through the real panel and workspace: importing a
// 100 000-line file up to the drawn canvas, a draw with a Gaussian fit of 5000 points up to the
// painted canvas, and the smart fit of the 5000-sample thermal-lens record — also the longest
// stall of the event loop while that fit runs (a 1 ms timer measures it; "stall_ms").
#include "offscreen_workspace.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

using velorim::ui::PlotUI;

constexpr int kImportLines = 100000;
constexpr int kGaussianPoints = 5000;

struct Environment : bench_support::OffscreenWorkspace {
    Environment() : OffscreenWorkspace(bench_support::Environment::experimental, 1700, 950) {}
    // Waiting for the window to go idle makes the measured time run to the end of the import and
    // not just to the return of import_path.
    void import(const QString& path) const {
        ui->import_path(path);
        ui->wait_idle();
    }
    void draw() const {
        ui->draw();
        ui->wait_idle();
    }
};

// Writes n rows of x, a tab and f(x), with both x0 and x1 included; n must be at least 2 because n
// - 1 is a divisor. The path is good only while dir lives, since QTemporaryDir deletes its
// contents when destroyed.
QString write_columns(const QTemporaryDir& dir, const char* name, int n, double (*f)(double), double x0, double x1) {
    const QString path = dir.filePath(name);
    std::FILE* out = std::fopen(path.toLocal8Bit().constData(), "w");
    for (int i = 0; i < n; ++i) {
        const double x = x0 + (x1 - x0) * i / (n - 1);
        std::fprintf(out, "%.9g\t%.9g\n", x, f(x));
    }
    std::fclose(out);
    return path;
}

double wavy(double x) { return std::sin(x) + 0.1 * x; }
// A peak of height 3 at x = 5 with sigma 1.2. The small ripple of 0.01 keeps the data from
// matching the Gaussian model exactly.
double gaussian(double x) { return 3.0 * std::exp(-(x - 5.0) * (x - 5.0) / (2 * 1.2 * 1.2)) + 0.01 * std::sin(37 * x); }

// The path is joined from adjacent literals at compile time, so VELORIM_SOURCE_DIR must be defined
// as a string literal.
QString tl_record() { return QStringLiteral(VELORIM_SOURCE_DIR "/tests/fixtures/ui/tl_5000.txt"); }

void count_painted(benchmark::State& state, const Environment& env) {
    state.counters["canvas_width_px"] = env.ui->canvas->rendered().width();
    // Counts all artists of the first axes, not only its curves.
    state.counters["lines"] = static_cast<double>(env.ui->figure->axes().front()->artists().size());
}

void BM_Import100kLinesToDrawnCanvas(benchmark::State& state) {
    // Declared before the environment and so destroyed after it: the data file outlasts the window
    // that reads it.
    QTemporaryDir dir;
    const QString path = write_columns(dir, "grande.txt", kImportLines, wavy, 0, 100);
    Environment env;
    for (auto _ : state) {
        // The file is written once, outside the loop, but each iteration imports it again into the
        // same window.
        env.import(path);
        env.draw();
        benchmark::DoNotOptimize(env.ui->canvas->rendered().constBits());
    }
    count_painted(state, env);
}

void BM_GaussianFit5000ToPaintedCanvas(benchmark::State& state) {
    QTemporaryDir dir;
    Environment env;
    // The import stays outside the loop, so only the draw with its fit is timed.
    env.import(write_columns(dir, "gauss.txt", kGaussianPoints, gaussian, 0, 10));
    env.set("fit_type", "Gaussiano");
    for (auto _ : state) {
        env.draw();
        benchmark::DoNotOptimize(env.ui->canvas->rendered().constBits());
    }
    count_painted(state, env);
}

void BM_SmartFitThermalLens5000(benchmark::State& state) {
    Environment env;
    env.import(tl_record());
    env.set("fit_type", QString::fromUtf8("Ajuste Inteligente (IA)"));
    double longest_stall_ms = 0.0;
    for (auto _ : state) {
        const double stall = bench_support::run_measuring_stall(env.ui, &PlotUI::draw);
        // Keeps the worst stall over the iterations of one run; an average would hide a single
        // long freeze.
        longest_stall_ms = std::max(longest_stall_ms, stall);
        benchmark::DoNotOptimize(env.ui->canvas->rendered().constBits());
    }
    state.counters["stall_ms"] = longest_stall_ms;
    count_painted(state, env);
}

BENCHMARK(BM_Import100kLinesToDrawnCanvas)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GaussianFit5000ToPaintedCanvas)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// With aggregates only, single repetitions are not printed. The added "max" statistic keeps the
// worst of the five visible beside the mean.
BENCHMARK(BM_SmartFitThermalLens5000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("max", bench_support::worst_of)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
