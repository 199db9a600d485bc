// Expression evaluation over a 400 × 400 grid and over 1e5, 1e6 and 1e7 points, each call into a
// fresh output as the renderers do. The inputs are those of bench/peer_expr.py (linspace(-10, 10,
// N), meshgrid with x along the columns). Long arrays run on every usable processor, so the
// times are wall-clock; run under `taskset -c 0` for one core. `faults` counts the page faults
// of one call; `memory_floor` is the machine's own cost of streaming an array through memory.
#include "core/expr/compiled_expression.h"
#include "core/expr/parser_engine.h"
#include "core/vector_math/elementwise.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <vector>

namespace {

using velorim::expr::ParserEngine;
using velorim::expr::Value;

std::vector<double> linspace(double a, double b, std::size_t n) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = a + (b - a) * static_cast<double>(i) / static_cast<double>(n - 1);
    v.back() = b;
    return v;
}

constexpr std::size_t kGrid = 400;

long minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Page faults per iteration from a count taken before the loop.
void report_faults(benchmark::State& state, long before) {
    state.counters["faults"] = benchmark::Counter(static_cast<double>(minor_faults() - before), benchmark::Counter::kAvgIterations);
}

void grid_case(benchmark::State& state, const char* expression) {
    const std::vector<double> axis = linspace(-10.0, 10.0, kGrid);
    const auto [x, y] = velorim::expr::meshgrid(axis, axis);
    const ParserEngine parser;
    const auto f = parser.build_2d_function(expression, parser.parse_parameters("sigma=9"));
    const long faults = minor_faults();
    for (auto _ : state) benchmark::DoNotOptimize(parser.safe_evaluate_2d(f, x, y));
    report_faults(state, faults);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kGrid * kGrid));
}

void line_case(benchmark::State& state, const char* expression) {
    const auto points = static_cast<std::size_t>(state.range(0));
    const Value x = Value::array(linspace(-10.0, 10.0, points));
    const ParserEngine parser;
    const auto f = parser.build_1d_function(expression);
    const long faults = minor_faults();
    for (auto _ : state) benchmark::DoNotOptimize(parser.safe_evaluate_1d(f, x));
    report_faults(state, faults);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points));
}

// y = 2x into a fresh output from the same allocator, on one thread: about the least work an
// evaluation can do per element, so from 1e6 (in the last-level cache) to 1e7 (in memory) it
// shows what the memory alone adds.
void BM_memory_floor(benchmark::State& state) {
    const auto points = static_cast<std::size_t>(state.range(0));
    const Value x = Value::array(linspace(-10.0, 10.0, points));
    for (auto _ : state) {
        velorim::expr::Samples y(points);
        for (std::size_t i = 0; i < points; ++i) y[i] = 2.0 * x.re[i];
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points));
}

// The vector sine alone over the whole array on one thread, into a fresh output: the kernel's own
// cost, against which line_case/sin shows what the evaluator adds.
void BM_vector_sin(benchmark::State& state) {
    const auto points = static_cast<std::size_t>(state.range(0));
    const Value x = Value::array(linspace(-10.0, 10.0, points));
    for (auto _ : state) {
        velorim::expr::Samples y(points);
        velorim::vector_math::apply(velorim::vector_math::Function::sin, x.re.data(), y.data(), points);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points));
}

// A fitted model: compiled once, evaluated with new parameter values on 2000 points.
void BM_slot_model_2000(benchmark::State& state) {
    const std::vector<double> x = linspace(-10.0, 10.0, 2000);
    std::vector<double> out(x.size());
    const auto model = velorim::expr::compile_with_slots("A*exp(-(x-mu)**2/(2*s**2))+c", {"A", "mu", "s", "c"});
    double p[4] = {2.0, 0.5, 1.5, 0.1};
    for (auto _ : state) {
        p[1] += 1e-9;
        model.eval(x, p, out);
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

BENCHMARK_CAPTURE(grid_case, sin_sqrt_400x400, "sin(sqrt(x**2+y**2))")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(grid_case, gauss_cos_400x400, "exp(-(x**2+y**2)/(2*sigma**2))*cos(3*x)")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(grid_case, sin_sin_400x400, "sin(x)*sin(y)")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(line_case, sin, "sin(x)")->RangeMultiplier(10)->Range(100'000, 10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(line_case, exp_cos_cube, "exp(-x**2)*cos(5*x)+x**3/1000")
    ->RangeMultiplier(10)
    ->Range(100'000, 10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_vector_sin)->RangeMultiplier(10)->Range(100'000, 10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_memory_floor)->RangeMultiplier(10)->Range(1'000'000, 10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_slot_model_2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
