#pragma once
// The workspace as the window benchmarks drive it: offscreen, with the fonts the tests use, and
// dialogs that fail the run instead of waiting for a click that never comes.
#include "base/runtime_dir.h"
#include "ui/menu_ui.h"
#include "ui/plot_ui.h"

#include <QApplication>
#include <QFont>
#include <clocale>
#include <memory>
#include <stdexcept>

namespace bench_support {

inline void ensure_offscreen_application() {
    if (QApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    velorim::provide_runtime_dir();
    static int argc = 1;
    static char name[] = "velorim_bench";
    static char* argv[] = {name, nullptr};
    QFont::insertSubstitution("Segoe UI", "Noto Sans");
    QFont::insertSubstitution("Consolas", "Noto Sans Mono");
    new QApplication(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
}

enum class Environment { theoretical, experimental };

struct OffscreenWorkspace {
    std::unique_ptr<velorim::ui::MainMenu> window;
    velorim::ui::PlotUI* ui = nullptr;

    // A size of 0 keeps the window's own.
    explicit OffscreenWorkspace(Environment environment, int width = 0, int height = 0) {
        ensure_offscreen_application();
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

}  // namespace bench_support
