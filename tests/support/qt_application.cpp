#include "support/qt_application.h"

#include "base/runtime_dir.h"

#include <QApplication>
#include <QFont>
#include <clocale>

namespace velorim::test_support {

namespace {

// Families the window asks for, and what stands in for them on a Debian machine.
constexpr const char* kFontStandIns[][2] = {
    {"Segoe UI", "Noto Sans"},
    {"Consolas", "Noto Sans Mono"},
};

}  // namespace

void ensure_application() {
    if (QApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "velorim_tests";
    static char* argv[] = {name, nullptr};
    velorim::provide_runtime_dir();
    for (const auto& [family, stand_in] : kFontStandIns) QFont::insertSubstitution(family, stand_in);
    new QApplication(argc, argv);
    // Qt takes the locale from the environment; numbers in files and texts use the dot.
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace velorim::test_support
