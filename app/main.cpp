// Velorim: the desktop workbench. Start-up follows the desktop's appearance, then the home screen.
#include "base/runtime_dir.h"
#include "ui/appearance.h"
#include "ui/menu_ui.h"

#include <QApplication>
#include <clocale>

int main(int argc, char** argv) {
    velorim::provide_runtime_dir();
    QApplication app(argc, argv);
    // QApplication adopts the user's locale; every number of the system is written with a dot.
    std::setlocale(LC_NUMERIC, "C");
    velorim::ui::apply_appearance(app);
    velorim::ui::MainMenu window;
    window.show();
    return app.exec();
}
