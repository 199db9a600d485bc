/*
 * Chooses a light or dark theme and installs it across the whole Qt application.
 * `apply_appearance` drives the rest: it settles the mode, stores the matching colours in
 * `g_theme`, then derives both the palette and the style sheet from them. Widgets that paint their
 * own colours can read the same values through `current_theme`. The order matters because the
 * desktop query may fall back on the application palette, which `apply_appearance` later replaces.
 */
#include "ui/appearance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QStyleFactory>
#include <QTranslator>

namespace velorim::ui {

namespace {

// Interface fonts asked for by name, and what stands in for them on a Debian desktop.
struct FontStandIn {
    const char* requested;
    const char* installed;
};
constexpr FontStandIn FONT_STAND_INS[] = {
    {"Segoe UI", "Noto Sans"},
    {"Consolas", "Noto Sans Mono"},
};

constexpr const char* ICON_FILE = "icone.ico";
constexpr const char* ICON_RESOURCE = ":/icone.ico";

// Until `apply_appearance` runs, this holds a default Theme whose colours are invalid. Later
// assignments happen in place, so references from `current_theme` stay good and see the new
// values.
Theme g_theme;

// The colours are written into the text as hex names, so a change of theme needs a newly built
// sheet.
QString style_sheet(const Theme& t) {
    return QStringLiteral(
               "QPushButton { background-color: %1; color: white; border: none; border-radius: 6px; padding: 4px 10px; }"
               "QPushButton:hover { background-color: %2; }"
               "QPushButton:pressed { background-color: %2; }"
               "QPushButton:disabled { background-color: %3; color: %4; }"
               "QScrollBar:vertical { background: transparent; width: 12px; margin: 0; }"
               "QScrollBar::handle:vertical { background: %1; border-radius: 5px; min-height: 24px; margin: 2px; }"
               "QScrollBar::handle:vertical:hover { background: %2; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(t.accent.name(), t.accent_hover.name(), t.surface.darker(115).name(), t.text.name());
}

QPalette palette_for(const Theme& t) {
    QPalette p;
    p.setColor(QPalette::Window, t.window);
    p.setColor(QPalette::WindowText, t.text);
    p.setColor(QPalette::Base, t.dark ? QColor("#343638") : QColor("#F9F9FA"));
    p.setColor(QPalette::AlternateBase, t.surface);
    p.setColor(QPalette::Text, t.text);
    p.setColor(QPalette::Button, t.surface);
    p.setColor(QPalette::ButtonText, t.text);
    p.setColor(QPalette::ToolTipBase, t.surface);
    p.setColor(QPalette::ToolTipText, t.text);
    p.setColor(QPalette::Highlight, t.accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, t.dark ? QColor("#8A8F96") : QColor("#7A7F85"));
    p.setColor(QPalette::Link, t.accent);
    // setColor without a group writes every group, so the disabled colours must come after the
    // general Text and ButtonText entries or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, t.dark ? QColor("#6B6F75") : QColor("#A0A4A8"));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, t.dark ? QColor("#6B6F75") : QColor("#A0A4A8"));
    return p;
}

// The locale is fixed to Brazilian Portuguese, whatever the system language. If no catalogue
// loads, Qt's own texts stay untranslated and startup goes on.
void install_translations(QApplication& app) {
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Installing a translator does not transfer ownership, so the application is made its parent
    // to keep it alive while in use.
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), "qtbase", "_", dir)) {
        QApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

}  // namespace

// Call this before the program sets its own palette, since the fallback would otherwise report the
// theme already applied.
bool desktop_prefers_dark() {
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                                       "org.freedesktop.portal.Settings", "Read");
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // Blocks the caller for at most 500 ms, so a portal that does not answer delays startup only
    // briefly.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 500);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        // A variant inside a variant: 1 dark, 2 light, 0 no preference.
        QVariant value = reply.arguments().first();
        while (value.canConvert<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
        // A value that is not a number converts to 0, which takes the same path as no preference:
        // on to the palette test.
        const uint scheme = value.toUInt();
        if (scheme == 1) return true;
        if (scheme == 2) return false;
    }
    // Lightness runs from 0 to 255: a #242424 window gives 36 and counts as dark, while #EBEBEB
    // gives 235 and counts as light.
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

Theme theme_for(bool dark) {
    Theme t;
    t.dark = dark;
    if (dark) {
        t.window = QColor("#242424");
        t.surface = QColor("#2B2B2B");
        t.text = QColor("#DCE4EE");
        t.accent = QColor("#1F6AA5");
        t.accent_hover = QColor("#144870");
    } else {
        t.window = QColor("#EBEBEB");
        t.surface = QColor("#DBDBDB");
        t.text = QColor("#1A1A1A");
        t.accent = QColor("#3B8ED0");
        t.accent_hover = QColor("#36719F");
    }
    return t;
}

void install_font_stand_ins() {
    for (const auto& f : FONT_STAND_INS) QFont::insertSubstitution(f.requested, f.installed);
}

void apply_appearance(QApplication& app) {
    install_font_stand_ins();
    // VELORIM_DARK overrides the desktop and skips the D-Bus call. Set to 1 it gives dark; 0, an
    // empty value or text that is not an integer gives light.
    const bool dark = qEnvironmentVariableIsSet("VELORIM_DARK") ? qEnvironmentVariableIntValue("VELORIM_DARK") != 0
                                                                  : desktop_prefers_dark();
    g_theme = theme_for(dark);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(palette_for(g_theme));
    app.setStyleSheet(style_sheet(g_theme));
    // The requested family resolves through the substitutions inserted above on machines that lack
    // it.
    QApplication::setFont(QFont("Segoe UI", 10));
    install_translations(app);
}

const Theme& current_theme() { return g_theme; }

QString icon_path() {
    // Evaluated on each call against the current working directory, so a change of directory can
    // change the answer. A readable local file wins over the built-in resource.
    const QFileInfo local(QDir::current().absoluteFilePath(ICON_FILE));
    return local.isReadable() ? local.absoluteFilePath() : QString(ICON_RESOURCE);
}

}  // namespace velorim::ui
