#include "ui/offscreen_application.h"

#include "base/runtime_dir.h"
#include "ui/appearance.h"

#include <QApplication>
#include <clocale>
#include <string>

namespace velorim::ui {

void ensure_offscreen_application(const char* program_name) {
    if (QApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    velorim::provide_runtime_dir();
    // QApplication keeps argc and argv for its whole life.
    static std::string name = program_name;
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    install_font_stand_ins();
    new QApplication(argc, argv);
    // Qt takes the locale from the environment.
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace velorim::ui
