// Cycle averaging of a long chopped thermal-lens record: the autocorrelation, the period search
// and the resampling of every cycle.
#include "core/experimental/averaging/tl_average.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

struct Record {
    std::vector<double> t, y;
};

// 20 chopper periods; the lens forms while the beam is on (first half) and relaxes after.
Record chopped(std::size_t n) {
    Record r;
    const std::size_t per_period = n / 20;
    const double dt = 1e-5;
    const double period = static_cast<double>(per_period) * dt;
    for (std::size_t i = 0; i < n; ++i) {
        const double phase = static_cast<double>(i % per_period) * dt;
        const double on = std::min(phase, period / 2);
        const double lens = 0.1 / (1.0 + 2.0 * 0.002 / std::max(on, 1e-30));
        const double relax = phase > period / 2 ? std::exp(-(phase - period / 2) / 0.003) : 1.0;
        const double s = 1.0 - lens * relax;
        r.t.push_back(static_cast<double>(i) * dt);
        r.y.push_back(s * s + 0.01 * std::sin(0.7 * static_cast<double>(i)));
    }
    return r;
}

void BM_AverageTlIntra(benchmark::State& state) {
    const Record r = chopped(static_cast<std::size_t>(state.range(0)));
    std::size_t cycles = 0;
    for (auto _ : state) {
        const auto avg = velorim::experimental::average_tl_intra(r.t, r.y, std::nullopt, true);
        cycles = avg.n_cycles;
        benchmark::DoNotOptimize(avg.mean.data());
    }
    state.counters["cycles"] = static_cast<double>(cycles);
}
BENCHMARK(BM_AverageTlIntra)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_AverageTlDecay(benchmark::State& state) {
    const Record r = chopped(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(velorim::experimental::average_tl_decay(r.t, r.y).mean.data());
}
BENCHMARK(BM_AverageTlDecay)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
