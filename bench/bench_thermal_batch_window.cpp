// The thermal-lens and batch buttons end to end, through the real panel and workspace: the average
// of ten 5000-point files with its robust fit up to the drawn figure, and a batch of twenty
// thermal-lens samples fitted with the smart search up to the table figure — with the longest
// stall of the event loop while the batch fits ("stall_ms", measured by a 1 ms timer).
#include "offscreen_workspace.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace {

using velorim::ui::PlotUI;

constexpr int kAveragedFiles = 10;
constexpr int kBatchSamples = 20;
constexpr int kRecordPoints = 5000;
constexpr double kRecordEnd = 0.2;
constexpr double kNoise = 0.002;

struct Environment : bench_support::OffscreenWorkspace {
    Environment() : OffscreenWorkspace(bench_support::Environment::experimental, 1700, 950) {}
};

// A Shen transient I_p·(1 − θ/(1 + 2·tc/t))² with Gaussian noise; each file its own θ and seed.
QString write_transient(const QTemporaryDir& dir, int index, double theta, double tc) {
    const QString path = dir.filePath(QStringLiteral("amostra_%1.txt").arg(index, 2, 10, QLatin1Char('0')));
    std::mt19937 noise_source(static_cast<unsigned>(index + 1));
    std::normal_distribution<double> noise(0.0, kNoise);
    std::FILE* out = std::fopen(path.toLocal8Bit().constData(), "w");
    for (int i = 0; i < kRecordPoints; ++i) {
        const double t = 1e-4 + (kRecordEnd - 1e-4) * i / (kRecordPoints - 1);
        const double d = 1.0 - theta / (1.0 + 2.0 * tc / t);
        std::fprintf(out, "%.9g\t%.9g\n", t, d * d + noise(noise_source));
    }
    std::fclose(out);
    return path;
}

void BM_AverageTenFilesRobustFitToDrawnFigure(benchmark::State& state) {
    QTemporaryDir dir;
    Environment env;
    for (int i = 0; i < kAveragedFiles; ++i) env.ui->_tl_files.append(write_transient(dir, i, 0.12, 0.004));
    env.set("fit_type", "Nenhum");
    double longest_stall_ms = 0.0;
    for (auto _ : state) {
        longest_stall_ms = std::max(longest_stall_ms, bench_support::run_measuring_stall(env.ui, &PlotUI::tl_plot_average));
        benchmark::DoNotOptimize(env.ui->canvas->rendered().constBits());
    }
    state.counters["stall_ms"] = longest_stall_ms;
    state.counters["files"] = kAveragedFiles;
}

void BM_BatchTwentySamplesSmartFitToTable(benchmark::State& state) {
    QTemporaryDir dir;
    Environment env;
    QStringList files;
    for (int i = 0; i < kBatchSamples; ++i) files << write_transient(dir, i, 0.05 + 0.01 * i, 0.004);
    env.ui->dialogs.open_files = [&](const QString&, const QString&, const QString&) { return files; };
    env.ui->batch_add_sample();
    env.ui->wait_idle();
    env.set("fit_type", "Nenhum");
    double longest_stall_ms = 0.0;
    for (auto _ : state) {
        longest_stall_ms = std::max(longest_stall_ms, bench_support::run_measuring_stall(env.ui, &PlotUI::batch_fit_table));
        benchmark::DoNotOptimize(env.ui->canvas->rendered().constBits());
    }
    state.counters["stall_ms"] = longest_stall_ms;
    state.counters["samples"] = static_cast<double>(env.ui->batch_engine.samples.size());
}

BENCHMARK(BM_AverageTenFilesRobustFitToDrawnFigure)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ComputeStatistics("max", bench_support::worst_of)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BatchTwentySamplesSmartFitToTable)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ComputeStatistics("max", bench_support::worst_of)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
