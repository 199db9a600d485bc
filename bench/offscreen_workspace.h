#pragma once
// The workspace as the window benchmarks drive it: offscreen, with the fonts the tests use, and
// dialogs that fail the run instead of waiting for a click that never comes.
#include "ui/menu_ui.h"
#include "ui/offscreen_application.h"
#include "ui/plot_ui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace bench_support {

enum class Environment { theoretical, experimental };

struct OffscreenWorkspace {
    std::unique_ptr<velorim::ui::MainMenu> window;
    velorim::ui::PlotUI* ui = nullptr;

    // A size of 0 keeps the window's own.
    explicit OffscreenWorkspace(Environment environment, int width = 0, int height = 0) {
        velorim::ui::ensure_offscreen_application("velorim_bench");
        window = std::make_unique<velorim::ui::MainMenu>();
        if (environment == Environment::experimental) {
            window->open_experimental();
        } else {
            window->open_theoretical();
        }
        if (width > 0 && height > 0) window->resize(width, height);
        window->show();
        QCoreApplication::processEvents();
        ui = qobject_cast<velorim::ui::PlotUI*>(window->current_frame.data());
        const auto fail = [](const QString&, const QString& text) { throw std::runtime_error(text.toStdString()); };
        ui->dialogs.error = fail;
        ui->dialogs.warning = fail;
        ui->dialogs.info = [](const QString&, const QString&) {};
    }

    void set(const char* name, const QVariant& value) const { window->sidebar->set_value(name, value); }
};

// Runs one action and serves the event loop until it is done (waiting, not spinning: a spinning
// loop takes a core from the fits); the longest gap between two ticks of a 1 ms timer is the
// window's longest stall, in milliseconds.
inline double run_measuring_stall(velorim::ui::PlotUI* ui, void (velorim::ui::PlotUI::*action)()) {
    QElapsedTimer since_tick;
    double stall = 0.0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        stall = std::max(stall, since_tick.nsecsElapsed() / 1e6);
        since_tick.restart();
    });
    ticker.start(1);
    since_tick.start();
    (ui->*action)();
    while (ui->busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ticker.stop();
    return stall;
}

// The worst repetition, for the stall: a median would hide the one long pause a user notices.
inline double worst_of(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

}  // namespace bench_support
