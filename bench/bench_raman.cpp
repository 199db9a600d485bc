// Raman deconvolution of 8 pseudo-Voigt peaks on 4000 points (40 parameters), the problem
// bench/peer_raman.py times with scipy's least_squares "trf".
#include "core/experimental/raman/raman.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// amplitude is the height at the centre, since both shapes equal 1 there and their weights eta and
// 1 − eta add up to 1. sigma is the Gaussian's standard deviation and gamma the Lorentzian's half
// width at half height. Five values for each of eight peaks give the 40 parameters.
struct Peak {
    double amplitude, centre, sigma, gamma, eta;
};

// The number of entries has to agree with the 8 asked of raman_deconvolution below.
constexpr Peak kPeaks[] = {{900, 320, 9, 7, 0.4},    {500, 465, 12, 10, 0.6}, {1200, 620, 6, 5, 0.3},
                           {700, 790, 15, 12, 0.5},  {1000, 1000, 8, 6, 0.7}, {400, 1180, 20, 18, 0.5},
                           {850, 1350, 10, 9, 0.2},  {600, 1590, 14, 11, 0.8}};
constexpr std::size_t kPoints = 4000;

struct Spectrum {
    std::vector<double> x, y;
};

Spectrum spectrum() {
    Spectrum s;
    for (std::size_t i = 0; i < kPoints; ++i) {
        const double x = 200.0 + 1600.0 * static_cast<double>(i) / static_cast<double>(kPoints - 1);
        // A fixed ripple of ±5 takes the place of noise: the fit can't become exact, yet each run
        // sees the same data.
        double y = 5.0 * std::sin(0.37 * static_cast<double>(i));
        for (const auto& p : kPeaks) {
            const double d = x - p.centre;
            // For the first peak at d = 7 the Lorentzian part is 0.4 · 0.5 = 0.2 and the Gaussian
            // part 0.6 · exp(−49/162) ≈ 0.443, so it adds about 900 · 0.643 ≈ 579.
            y += p.amplitude * (p.eta * p.gamma * p.gamma / (d * d + p.gamma * p.gamma) +
                                (1.0 - p.eta) * std::exp(-d * d / (2.0 * p.sigma * p.sigma)));
        }
        s.x.push_back(x);
        s.y.push_back(y);
    }
    return s;
}

void BM_RamanPseudoVoigt8(benchmark::State& state) {
    const Spectrum s = spectrum();
    double r2 = 0.0;
    for (auto _ : state) {
        const auto result = velorim::experimental::raman_deconvolution(s.x, s.y, 8, "Pseudo-Voigt");
        r2 = result.r2;
        benchmark::DoNotOptimize(result.params.data());
    }
    state.counters["R2"] = r2;
}
BENCHMARK(BM_RamanPseudoVoigt8)->Unit(benchmark::kMillisecond);

// Eight pseudo-Voigt peaks asked of 4000 points of noise: no fit converges, so both solvers
// spend their whole work budget; this is the longest a deconvolution of that size takes.
void BM_RamanNoiseSpendsItsBudget(benchmark::State& state) {
    std::vector<double> x, y;
    std::uint64_t seed = 12345;
    for (std::size_t i = 0; i < kPoints; ++i) {
        // A linear congruential step that relies on unsigned arithmetic wrapping modulo 2⁶⁴; the
        // fixed seed repeats the same noise in every run.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        x.push_back(200.0 + 1600.0 * static_cast<double>(i) / static_cast<double>(kPoints - 1));
        // The top 53 bits over 2⁵³ give 0 ≤ u < 1, so the noise lies in −0.5 ≤ y < 0.5. The low
        // bits dropped by the shift are the least random ones of such a generator.
        y.push_back(static_cast<double>(seed >> 11) / 9007199254740992.0 - 0.5);
    }
    for (auto _ : state) benchmark::DoNotOptimize(velorim::experimental::raman_deconvolution(x, y, 8, "Pseudo-Voigt").r2);
}
BENCHMARK(BM_RamanNoiseSpendsItsBudget)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RamanLorentzian3(benchmark::State& state) {
    Spectrum s;
    // 1001 points at a step of 0.25 cover 400 to 650 with both ends included.
    for (std::size_t i = 0; i < 1001; ++i) {
        const double x = 400.0 + 0.25 * static_cast<double>(i);
        double y = 20.0;
        // Each triple is height, centre and half width: the first adds 1000 at 480 and half of
        // that, 500, at 495. All stand on a flat background of 20.
        for (const auto& [a, c, g] : {std::tuple{1000.0, 480.0, 15.0}, {600.0, 515.0, 12.0}, {800.0, 560.0, 20.0}})
            y += a * g * g / ((x - c) * (x - c) + g * g);
        s.x.push_back(x);
        s.y.push_back(y);
    }
    for (auto _ : state) benchmark::DoNotOptimize(velorim::experimental::raman_deconvolution(s.x, s.y, 3).r2);
}
BENCHMARK(BM_RamanLorentzian3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
