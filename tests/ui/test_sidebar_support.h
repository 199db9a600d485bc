#pragma once
// Shared by the panel and main-window tests: one QApplication for the whole program, with the
// font stand-ins the application installs.
#include "base/runtime_dir.h"

#include <QApplication>
#include <QFont>

namespace velorim::ui::testing {

inline void ensure_application() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    velorim::provide_runtime_dir();
    QFont::insertSubstitution("Segoe UI", "Noto Sans");
    QFont::insertSubstitution("Consolas", "Noto Sans Mono");
    new QApplication(argc, argv);
}

}  // namespace velorim::ui::testing
