// A project opened through the window: any bytes are refused with a message, or applied to the
// real panel of their environment, drawn as Ctrl+G draws, and saved again; what the save writes,
// the reader must accept. The two environments are built once, offscreen, and reused.
#include "ui/menu_ui.h"
#include "ui/plot_ui.h"
#include "ui/offscreen_application.h"
#include "core/project/project_file.h"
#include "base/error.h"
#include "base/worker_pool.h"
#include "fontconfig_leaks.h"
#include "fuzz_input.h"

#include <QApplication>
#include <cstdlib>
#include <memory>

namespace {

struct Environment {
    std::unique_ptr<velorim::ui::MainMenu> window;
    velorim::ui::PlotUI* workspace = nullptr;
};

Environment open_environment(bool experimental) {
    Environment env{std::make_unique<velorim::ui::MainMenu>(), nullptr};
    env.window->show_fatal_error = [](const QString&, const QString&) {};
    if (experimental) {
        env.window->open_experimental();
    } else {
        env.window->open_theoretical();
    }
    env.workspace = qobject_cast<velorim::ui::PlotUI*>(env.window->current_frame.data());
    if (!env.workspace) std::abort();
    const auto quiet = [](const QString&, const QString&) {};
    env.workspace->dialogs.error = quiet;
    env.workspace->dialogs.warning = quiet;
    env.workspace->dialogs.info = quiet;
    env.workspace->dialogs.save_file = [](const QString&, const QString&, const QString&, const QString&) {
        return QString();
    };
    env.workspace->dialogs.open_file = [](const QString&, const QString&, const QString&) { return QString(); };
    env.workspace->dialogs.open_files = [](const QString&, const QString&, const QString&) { return QStringList(); };
    return env;
}

Environment* theoretical = nullptr;
Environment* experimental = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velorim::ui::ensure_offscreen_application("fuzz_panel_project");
    velorim::numerics::limit_workers(0);
    theoretical = new Environment(open_environment(false));
    experimental = new Environment(open_environment(true));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velorim::ui;
    project::Json loaded;
    try {
        loaded = project::parse_project(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const velorim::Error&) {
        return 0;
    }
    const auto mode = loaded.find("mode");
    Environment& env = mode != loaded.end() && *mode == "experimental" ? *experimental : *theoretical;
    const std::string path = velorim::fuzz::scratch_file("project.vlr", "");
    env.workspace->apply_project(loaded, QString::fromStdString(path));
    env.workspace->draw();
    QCoreApplication::processEvents();
    try {
        env.workspace->_write_project(QString::fromStdString(path));
    } catch (const velorim::Error&) {
        return 0;
    }
    try {
        (void)project::read_project(path);
    } catch (const velorim::Error&) {
        std::abort();  // the writer wrote a project its own reader refuses
    }
    return 0;
}
