// From the draw action to a painted canvas, through the real panel and workspace: a 3D surface
// at resolution 400 with its floor projection, filled contours at 400, and the 2 × 2 mosaic of
// the mosaic section's initial text, and a 12 × 12 mosaic of contour maps at 400 (its panels
// evaluated on the shared workers: compare a run on every core with one under taskset -c 0,1).
#include "base/runtime_dir.h"
#include "ui/menu_ui.h"
#include "ui/plot_ui.h"

#include <QApplication>
#include <QFont>
#include <benchmark/benchmark.h>
#include <clocale>
#include <memory>

namespace {

using velorim::ui::MainMenu;
using velorim::ui::PlotUI;

struct Environment {
    std::unique_ptr<MainMenu> window;
    PlotUI* ui = nullptr;

    Environment() {
        if (!QApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            velorim::provide_runtime_dir();
            static int argc = 1;
            static char name[] = "bench_workspace";
            static char* argv[] = {name, nullptr};
            QFont::insertSubstitution("Segoe UI", "Noto Sans");
            QFont::insertSubstitution("Consolas", "Noto Sans Mono");
            new QApplication(argc, argv);
            std::setlocale(LC_NUMERIC, "C");
        }
        window = std::make_unique<MainMenu>();
        window->open_theoretical();
        window->show();
        QCoreApplication::processEvents();
        ui = qobject_cast<PlotUI*>(window->current_frame.data());
        ui->dialogs.error = [](const QString&, const QString& text) { throw std::runtime_error(text.toStdString()); };
    }
    void set(const char* name, const QVariant& value) const { window->sidebar->set_value(name, value); }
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
