// What the window adds to every fit it draws: the fit's record (standard errors from the
// Jacobian at the optimum, the model at each sample, a copy of the samples), then the report's
// tables and the fit's CSV, for a Gaussian on 2000 samples and on a million.
#include "core/experimental/fitting/fitting.h"
#include "core/experimental/report/fit_record.h"
#include "core/experimental/report/fit_report.h"
#include "core/experimental/report/report_export.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <vector>

namespace ve = velorim::experimental;

namespace {

struct Gaussian {
    std::vector<double> x, y;
    std::optional<ve::FitResult> fit;
};

// A Gaussian with a small deterministic wobble, fitted once.
const Gaussian& gaussian(long n) {
    static std::vector<std::pair<long, Gaussian>> made;
    for (const auto& [size, g] : made) {
        if (size == n) return g;
    }
    Gaussian g;
    for (long i = 0; i < n; ++i) {
        const double t = -5.0 + 10.0 * static_cast<double>(i) / static_cast<double>(n - 1);
        g.x.push_back(t);
        g.y.push_back(3.0 * std::exp(-(t - 0.4) * (t - 0.4) / 2.88) + 0.01 * std::sin(37.0 * static_cast<double>(i)));
    }
    g.fit = ve::apply_fit(g.x, g.y, "Gaussiano");
    made.emplace_back(n, std::move(g));
    return made.back().second;
}

void BM_CatalogueRecord(benchmark::State& state) {
    const Gaussian& g = gaussian(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ve::catalogue_record(*g.fit, g.x, g.y));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GaussianFitItself(benchmark::State& state) {
    const Gaussian& g = gaussian(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ve::apply_fit(g.x, g.y, "Gaussiano"));
}

void BM_ReportAndCsv(benchmark::State& state) {
    const Gaussian& g = gaussian(state.range(0));
    const ve::FitRecord record = ve::catalogue_record(*g.fit, g.x, g.y);
    for (auto _ : state) benchmark::DoNotOptimize(ve::fit_csv(record, ve::build_fit_report(record)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_CatalogueRecord)->Arg(2000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussianFitItself)->Arg(2000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportAndCsv)->Arg(2000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
