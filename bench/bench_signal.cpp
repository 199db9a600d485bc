// Signal operations on the Raman-like spectrum of bench/peer/bench_peer.py: Savitzky–Golay
// (group b05), the ALS baseline (b06) and the local-minimum baseline (b07).
#include "core/experimental/signal/baseline.h"
#include "core/experimental/signal/signal_ops.h"
#include "numerics/als_baseline.h"
#include "numerics/savgol.h"
#include "peer_inputs.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

// Each size is generated once and kept, so repeated calls of a benchmark, and different benchmarks
// of the same size, share one spectrum. The references handed out stay valid as other sizes are
// added because a std::map never moves its elements; a vector of spectra would not promise that.
const peer::Spectrum& spectrum(std::size_t n) {
    static std::map<std::size_t, peer::Spectrum> cache;
    auto it = cache.find(n);
    if (it == cache.end()) it = cache.emplace(n, peer::raman(n)).first;
    return it->second;
}

void BM_Savgol(benchmark::State& state) {
    const auto& s = spectrum(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // A window of 11 samples and a cubic polynomial; the window is odd so that it has a middle
        // sample.
        auto out = velorim::numerics::savgol_filter(s.y, 11, 3);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Savgol)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AlsBaseline(benchmark::State& state) {
    const auto& s = spectrum(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The settings are the same for both lengths, so the two times show how the cost grows
        // with the number of samples.
        auto out = velorim::experimental::als_corrected(s.y, 1e5, 0.01, 15);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_AlsBaseline)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LocalMinimumBaseline(benchmark::State& state) {
    const auto& s = spectrum(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The method is chosen by its text, so the accented name has to match the one the library
        // knows.
        auto out = velorim::experimental::correct_baseline(s.x, s.y, "Mínimo Local");
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_LocalMinimumBaseline)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Integral(benchmark::State& state) {
    const auto& s = spectrum(static_cast<std::size_t>(state.range(0)));
    // Passing the returned value to DoNotOptimize keeps the compiler from dropping an integral
    // that nothing else reads.
    for (auto _ : state) benchmark::DoNotOptimize(velorim::experimental::calculate_integral(s.x, s.y));
}
BENCHMARK(BM_Integral)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
