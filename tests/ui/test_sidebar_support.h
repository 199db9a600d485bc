#pragma once
// Shared by the panel and main-window tests: the program's one QApplication (made before the
// first test by the support library's entry point, and by ensure_application for a fixture that
// needs it earlier).
#include "support/qt_application.h"

#include <QApplication>

namespace velorim::ui::testing {

using test_support::ensure_application;

}  // namespace velorim::ui::testing
