// One frame of a drag on the workspace canvas, from the mouse event to the painted widget, over a
// 2D figure of 10 curves × 2000 points: a text box, an arrow and a curve being moved. The full
// redraw of the same figure is measured beside them for comparison.
#include "figure/axes.h"
#include "offscreen_workspace.h"

#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using velorim::ui::PlotUI;

constexpr int CURVES = 10;
constexpr int POINTS = 2000;

struct Environment : bench_support::OffscreenWorkspace {
    // Borrowed from the figure, which owns it. It can be fetched only after ui->draw() below.
    velorim::figure::Axes* ax = nullptr;

    Environment() : OffscreenWorkspace(bench_support::Environment::theoretical, 1400, 900) {
        window->sidebar->set_value("expression_entry", "sin(x)");
        ui->draw();
        ax = ui->figure->axes().front().get();
        std::vector<double> x(POINTS), y(POINTS);
        for (int k = 0; k < CURVES; ++k) {
            for (int i = 0; i < POINTS; ++i) {
                x[i] = -10.0 + 20.0 * i / (POINTS - 1);
                // Each curve has its own frequency and height, so they do not coincide: k = 9
                // gives sin(1.9x) + 2.7.
                y[i] = std::sin(x[i] * (1 + 0.1 * k)) + 0.3 * k;
            }
            ax->plot(x, y)->set_pick_radius_pt(8.0);
        }
        // Draws and empties the event queue here, so that work left from the set-up does not fall
        // into the first timed frame.
        ui->canvas->draw();
        QCoreApplication::processEvents();
    }

    // b is the button that changed and held the buttons down after the event, so a left press
    // passes LeftButton twice and a release passes NoButton as held. sendEvent delivers before it
    // returns, which is why the event can live on the stack.
    void send(QEvent::Type type, QPointF at, Qt::MouseButton b, Qt::MouseButtons held) const {
        QMouseEvent e(type, at, ui->canvas->mapToGlobal(at), b, held, Qt::NoModifier);
        QApplication::sendEvent(ui->canvas, &e);
    }
    QPointF at_fraction(double fx, double fy) const { return ax->axes_fraction_to_device(fx, fy); }

    // One motion, then the event loop until the canvas has composed the frame, then the paint.
    void frame(QPointF at, Qt::MouseButtons held) const {
        // The count is read before the move is sent, because the frame may be composed during the
        // delivery itself. The loop below ends only when the count changes, so the motion must be
        // one that makes the canvas compose a frame.
        const int before = ui->canvas->frame_count();
        send(QEvent::MouseMove, at, Qt::NoButton, held);
        while (ui->canvas->frame_count() == before) QCoreApplication::processEvents();
        // repaint() paints at once; update() would only queue the paint and leave it out of the
        // measured time.
        ui->canvas->repaint();
    }
};

void run_frames(benchmark::State& state, const Environment& env, Qt::MouseButtons held) {
    int i = 0;
    for (auto _ : state) {
        // The pointer walks a diagonal in 20 positions, from (0.3, 0.7) at i = 0 to (0.7, 0.3) at
        // i = 19, then jumps back. Two motions in a row never have the same target, so each one
        // really moves something.
        const double t = 0.3 + 0.4 * ((i++ % 20) / 19.0);
        env.frame(env.at_fraction(t, 1.0 - t), held);
    }
    state.counters["animating"] = env.ui->canvas->animating() ? 1 : 0;
    state.counters["artists"] = static_cast<double>(env.ax->artists().size());
}

void BM_TextBoxDragFrame(benchmark::State& state) {
    Environment env;
    env.ui->_add_textbox();
    env.ui->canvas->draw();
    // The press has no matching release: the button stays held through the timed frames, as in a
    // real drag.
    env.send(QEvent::MouseButtonPress, env.at_fraction(0.5, 0.5), Qt::LeftButton, Qt::LeftButton);
    run_frames(state, env, Qt::LeftButton);
}

void BM_ArrowDragFrame(benchmark::State& state) {
    Environment env;
    env.ui->arrow_manager->start_drawing();
    // Two clicks, at 0.3 and 0.7 of the width, give the ends of the arrow. The later press at
    // (0.5, 0.5) falls midway between them and takes hold of it.
    const QPointF a = env.at_fraction(0.3, 0.5), b = env.at_fraction(0.7, 0.5);
    env.send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    env.send(QEvent::MouseButtonRelease, a, Qt::LeftButton, Qt::NoButton);
    env.send(QEvent::MouseButtonPress, b, Qt::LeftButton, Qt::LeftButton);
    env.send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    env.ui->canvas->draw();
    env.send(QEvent::MouseButtonPress, env.at_fraction(0.5, 0.5), Qt::LeftButton, Qt::LeftButton);
    run_frames(state, env, Qt::LeftButton);
}

void BM_CurveDragFrame(benchmark::State& state) {
    Environment env;
    const auto lines = env.ax->artists_of<velorim::figure::Line2D>();
    const velorim::figure::Line2D* last = lines.back();
    // A sample from the middle of the curve is projected to device coordinates, so the double
    // click lands on the curve itself. Here the frames run with no button held, unlike the other
    // two drags.
    const QPointF on = env.ax->project(last->xdata()[POINTS / 2], last->ydata()[POINTS / 2]);
    env.send(QEvent::MouseButtonDblClick, on, Qt::LeftButton, Qt::LeftButton);
    env.send(QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton);
    run_frames(state, env, Qt::NoButton);
}

void BM_FullRedrawOfTheSameFigure(benchmark::State& state) {
    Environment env;
    for (auto _ : state) {
        env.ui->canvas->draw();
        env.ui->canvas->repaint();
    }
}

// Wall-clock time is used because a frame can wait in the event loop, and CPU time would not count
// that wait.
BENCHMARK(BM_TextBoxDragFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArrowDragFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurveDragFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullRedrawOfTheSameFigure)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
