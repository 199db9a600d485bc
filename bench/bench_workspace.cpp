// From the draw action to a painted canvas, through the real panel and workspace: a 3D surface
// at resolution 400 with its floor projection, filled contours at 400, and the 2 × 2 mosaic of
// the mosaic section's initial text, and a 12 × 12 mosaic of contour maps at 400 (its panels
// evaluated on the shared workers: compare a run on every core with one under taskset -c 0,1).
#include "offscreen_workspace.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using velorim::ui::PlotUI;

struct Environment : bench_support::OffscreenWorkspace {
    Environment() : OffscreenWorkspace(bench_support::Environment::theoretical) {}
};

void run_draws(benchmark::State& state, Environment& env, void (PlotUI::*action)()) {
    for (auto _ : state) {
        (env.ui->*action)();
        benchmark::DoNotOptimize(env.ui->canvas->rendered().constBits());
    }
    // What was painted, so a run that silently drew nothing shows.
    state.counters["canvas_width_px"] = env.ui->canvas->rendered().width();
    state.counters["artists"] = static_cast<double>(env.ui->figure->axes().front()->artists().size());
}

void BM_Surface3DFloor400(benchmark::State& state) {
    Environment env;
    env.set("graph_type", QString::fromUtf8("3D Superfície"));
    env.set("expression_entry", "sin(sqrt(x**2+y**2))");
    env.set("resolution_slider", 400.0);
    env.set("show_floor_map", true);
    run_draws(state, env, &PlotUI::draw);
}

void BM_Contourf400(benchmark::State& state) {
    Environment env;
    env.set("graph_type", "Contourf");
    env.set("expression_entry", "sin(x)*cos(y)");
    env.set("resolution_slider", 400.0);
    run_draws(state, env, &PlotUI::draw);
}

void BM_SectionMosaic2x2(benchmark::State& state) {
    Environment env;
    run_draws(state, env, &PlotUI::draw_mosaic);
}

void BM_ContourMosaic12x12At400(benchmark::State& state) {
    Environment env;
    env.set("expression_entry", "mosaic(12,12, Contour:sin(x)*cos(y))");
    env.set("resolution_slider", 400.0);
    run_draws(state, env, &PlotUI::draw);
}

BENCHMARK(BM_Surface3DFloor400)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Contourf400)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SectionMosaic2x2)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ContourMosaic12x12At400)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
