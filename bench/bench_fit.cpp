// Fitting hot paths on the peer benchmark's inputs (bench/peer/data): Gaussian LM, one TRF start
// and the 75-start grid of the offset thermal-lens model, the automatic 25-model search and the
// smart fit of a thermal-lens transient (peers: bench/peer/bench_peer.py b02–b04 and
// bench/peer_fit.py), and both searches on a million noisy samples. The searches spread their fits
// over the worker threads, so they are timed by the wall clock; `taskset -c 0` gives their
// single-core figures. Each loop keeps its fit alive through the parameters' array, never through
// the double it reports: Debian's benchmark 1.7.1 under GCC 12 can hand back a garbage double
// from DoNotOptimize(double&) (an R² of 4.6e-310 was seen).
#include "core/experimental/fitting/fitting.h"
#include "core/experimental/fitting/models.h"
#include "core/experimental/fitting/thermal_lens.h"
#include "numerics/trf_fit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace ve = velorim::experimental;
namespace vn = velorim::numerics;

namespace {

// x[i] and y[i] are one sample: read_tsv and million_noisy push to both vectors in the same step,
// so the lengths stay equal and a position found in y, such as the peak's, can index x.
struct Columns {
    std::vector<double> x, y;
};

// Tab-separated x and y after one header line.
Columns read_tsv(const std::string& name) {
    // The path starts from the source directory fixed at build time, so the benchmark runs from
    // any working directory. The callers read front(), back() and the largest y, so the file has
    // to hold at least one data row.
    std::ifstream in(std::string(VELORIM_SOURCE_DIR) + "/bench/peer/data/" + name);
    Columns data;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and lines that begin with '#' are skipped wherever they stand, not just at
        // the top.
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        // from_chars leaves its target untouched when it can't read a number, so these zeros are
        // what an unreadable cell becomes; the row is kept either way. It ignores the locale and
        // stops at the first character that isn't part of the number, so a trailing carriage
        // return does no harm.
        double a = 0, b = 0;
        std::from_chars(line.data(), line.data() + tab, a);
        std::from_chars(line.data() + tab + 1, line.data() + line.size(), b);
        data.x.push_back(a);
        data.y.push_back(b);
    }
    return data;
}

const Columns& gauss() {
    // The file is read on the first call and kept for the whole run. The benchmarks call this
    // before their timed loop, so neither reading nor parsing enters the figures, even when the
    // library runs the function again with more iterations.
    static const Columns data = read_tsv("fit_gauss_2000.tsv");
    return data;
}

const Columns& thermal_lens() {
    static const Columns data = read_tsv("thermal_lens_5000.tsv");
    return data;
}

const Columns& gausslike() {
    static const Columns data = read_tsv("modelsearch_gausslike_1000.tsv");
    return data;
}

void BM_GaussianLm2000(benchmark::State& state) {
    const auto& d = gauss();
    // The x of the highest sample starts the centre of the Gaussian. On a tie max_element returns
    // the first such sample.
    const auto k = static_cast<std::size_t>(std::max_element(d.y.begin(), d.y.end()) - d.y.begin());
    double mean = 0, var = 0, amplitude = 0;
    for (const double v : d.x) mean += v / static_cast<double>(d.x.size());
    // This is the spread of the x grid itself, not weighted by y, so the starting width depends on
    // the range measured and not on the peak: an even grid over −5..5 gives about 10/√12 ≈ 2.89.
    for (const double v : d.x) var += (v - mean) * (v - mean) / static_cast<double>(d.x.size());
    // The amplitude takes the largest |y| while k takes the largest signed y, so the two can come
    // from different samples: for y = −4, 1, 3 the amplitude is 4 but k is 2.
    for (const double v : d.y) amplitude = std::max(amplitude, std::abs(v));
    const std::vector<double> p0 = {amplitude, d.x[k], std::sqrt(var)};
    // Looked up once before the loop, so only the fit is timed.
    const auto func = *ve::model_by_name("Gaussiano");
    double r2 = 0;
    for (auto _ : state) {
        const auto fit = ve::_try(func, d.x, d.y, p0);
        r2 = fit.second;
        benchmark::DoNotOptimize(fit.first.data());
    }
    state.counters["r2"] = r2;
}
BENCHMARK(BM_GaussianLm2000)->Unit(benchmark::kMillisecond);

void BM_ThermalLensTrfOneStart5000(benchmark::State& state) {
    const auto& d = thermal_lens();
    const double i0 = d.y.front();
    // At long times the transient tends to i0·(1 − θ)², so θ is solved from the last sample over
    // the first: a ratio of 0.81 gives θ = 0.1. The floor of 1e-6 keeps the root real when the
    // record ends at or below zero and caps the start at θ = 0.999.
    const double theta = 1 - std::sqrt(std::max(d.y.back() / i0, 1e-6));
    const double span = d.x.back() - d.x.front();
    // The order is the one the bounds below use: initial level, θ, time constant, offset. The time
    // constant starts at span/80, so a record of 0.2 starts at 0.0025.
    const std::vector<double> p0 = {i0, theta, span / 4 * 0.05, *std::min_element(d.y.begin(), d.y.end())};
    const ve::ModelFunction func(ve::ModelId::thermal_lens_offset);
    vn::LeastSquaresProblem problem;
    problem.n_residuals = d.y.size();
    // Both callbacks capture func and d by reference; these outlive every trf_fit call because
    // they are declared before the loop.
    problem.residuals = [&](std::span<const double> p, std::span<double> r) {
        func.eval(d.x, p, r);
        // r holds the model after eval, and the data are subtracted in place, so the residual is
        // model minus data. The data don't depend on p, which is why the model's Jacobian serves
        // below with no change of sign.
        for (std::size_t i = 0; i < r.size(); ++i) r[i] -= d.y[i];
    };
    problem.jacobian = [&](std::span<const double> p, Eigen::Ref<Eigen::MatrixXd> jac) { func.jacobian(d.x, p, jac); };
    constexpr double kInf = std::numeric_limits<double>::infinity();
    vn::TrfOptions options;
    // One entry per parameter, in the order of p0. The lower limit of 1e-12 keeps the time
    // constant above zero, and its upper limit is five times the record's length; the offset is
    // free on both sides.
    options.lower = {0, -20, 1e-12, -kInf};
    options.upper = {kInf, 20, 5 * span, kInf};
    options.max_evaluations = 20000;
    int nfev = 0;
    for (auto _ : state) {
        const vn::LeastSquaresResult fit = vn::trf_fit(problem, p0, options);
        nfev = fit.nfev;
        // The integer count is what keeps the fit alive here; it also shows whether a change in
        // time comes from more evaluations or from slower ones.
        benchmark::DoNotOptimize(nfev);
    }
    state.counters["nfev"] = nfev;
}
BENCHMARK(BM_ThermalLensTrfOneStart5000)->Unit(benchmark::kMillisecond);

void BM_ThermalLensGrid75Starts5000(benchmark::State& state) {
    const auto& d = thermal_lens();
    ve::MultiStartLimits exhaustive;
    // An R² can't exceed 1, so a threshold of 2 is never reached; with the work and clock limits
    // infinite too, none of the three can end the grid early.
    exhaustive.stop_r2 = 2.0;
    exhaustive.work_budget = std::numeric_limits<double>::infinity();
    exhaustive.clock_limit_s = std::numeric_limits<double>::infinity();
    double r2 = 0;
    std::size_t starts = 0;
    for (auto _ : state) {
        const auto fit = ve::fit_thermal_lens_robust(d.x, d.y, "Lente Térmica + Offset", exhaustive);
        r2 = fit.r2;
        starts = fit.starts;
        benchmark::DoNotOptimize(fit.params.data());
    }
    state.counters["r2"] = r2;
    // Reported so that a run can be checked against the number of starts the grid should have
    // tried.
    state.counters["starts"] = static_cast<double>(starts);
}
// The fixed count replaces the library's own search for an iteration count, which would repeat
// this long fit more often.
BENCHMARK(BM_ThermalLensGrid75Starts5000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ThermalLensAppSearch5000(benchmark::State& state) {
    const auto& d = thermal_lens();
    double r2 = 0;
    std::size_t starts = 0;
    for (auto _ : state) {
        // With neither a model name nor limits the function's defaults apply; the starts counter
        // can be set against that of the exhaustive grid above.
        const auto fit = ve::fit_thermal_lens_robust(d.x, d.y);
        r2 = fit.r2;
        starts = fit.starts;
        benchmark::DoNotOptimize(fit.params.data());
    }
    state.counters["r2"] = r2;
    state.counters["starts"] = static_cast<double>(starts);
}
BENCHMARK(BM_ThermalLensAppSearch5000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_AutomaticSearch1000(benchmark::State& state) {
    const auto& d = gausslike();
    double r2 = 0;
    for (auto _ : state) {
        const auto fit = ve::apply_fit(d.x, d.y, "Automático (Melhor Ajuste)");
        // The result is read through ->, so the search has to have returned a fit.
        r2 = fit->r2;
        benchmark::DoNotOptimize(fit->popt.data());
    }
    state.counters["r2"] = r2;
}
BENCHMARK(BM_AutomaticSearch1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SmartFitThermalLens5000(benchmark::State& state) {
    const auto& d = thermal_lens();
    double r2 = 0;
    for (auto _ : state) {
        const auto fit = ve::apply_fit(d.x, d.y, "Ajuste Inteligente (IA)");
        r2 = fit->r2;
        benchmark::DoNotOptimize(fit->popt.data());
    }
    state.counters["r2"] = r2;
}
BENCHMARK(BM_SmartFitThermalLens5000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A noisy Gaussian peak on a million samples: the searches choose on a thinned copy and refit
// the winner on every sample.
const Columns& million_noisy() {
    // Built once on first use and shared by the smart and automatic runs, so both search exactly
    // the same samples.
    static const Columns data = [] {
        Columns d;
        constexpr std::size_t n = 1000000;
        for (std::size_t i = 0; i < n; ++i) {
            // The cast comes first, so the division is in floating point; i = 0 gives −10 and the
            // last i gives exactly 10.
            const double x = -10.0 + 20.0 * static_cast<double>(i) / (n - 1);
            // fmod keeps the sign of the sine, so jitter lies between −1 and 1 and the noise added
            // to the peak of height 3 stays within ±0.3. It depends on i alone, so every run gets
            // the same data on a given maths library.
            const double jitter = std::fmod(std::sin(static_cast<double>(i) * 78.233 + 12.9898) * 43758.5453, 1.0);
            d.x.push_back(x);
            d.y.push_back(3.0 * std::exp(-(x - 1.2) * (x - 1.2) / (2 * 1.5 * 1.5)) + 0.3 * jitter);
        }
        return d;
    }();
    return data;
}

// BENCHMARK_CAPTURE passes fit_type and adds its label to the reported name, as in
// BM_SearchMillionNoisy/smart.
void BM_SearchMillionNoisy(benchmark::State& state, const char* fit_type) {
    const auto& d = million_noisy();
    double r2 = 0;
    for (auto _ : state) {
        const auto fit = ve::apply_fit(d.x, d.y, fit_type);
        r2 = fit->r2;
        benchmark::DoNotOptimize(fit->popt.data());
    }
    state.counters["r2"] = r2;
}
BENCHMARK_CAPTURE(BM_SearchMillionNoisy, smart, "Ajuste Inteligente (IA)")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_SearchMillionNoisy, automatic, "Automático (Melhor Ajuste)")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
