#pragma once
// The application's look: light or dark following the desktop, the blue accent theme, the
// interface fonts and Qt's own Portuguese texts. Decided once, before any window exists.
#include <QColor>
#include <QString>

class QApplication;

namespace velorim::ui {

struct Theme {
    bool dark = false;
    QColor window;       // main background
    QColor surface;      // frames and panels
    QColor text;
    QColor accent;       // filled buttons
    QColor accent_hover;
};

// Reads the desktop's colour scheme (XDG portal when present, else the palette Qt was given).
bool desktop_prefers_dark();
Theme theme_for(bool dark);

// Lets the Windows families the interface names ("Segoe UI", "Consolas") fall back to the ones
// a Debian machine has.
void install_font_stand_ins();

// Installs style, palette, style sheet, font substitutions and translations on `app`.
void apply_appearance(QApplication& app);
const Theme& current_theme();

// The icon file read from the working directory, or the copy compiled into the program.
QString icon_path();

}  // namespace velorim::ui
