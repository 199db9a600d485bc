#pragma once
// The control panel's look: its colours, fonts, paddings and the small widget factories that
// every tab uses, so the tabs themselves read as lists of controls.
#include <QFont>
#include <QString>
#include <QStringList>
#include <Qt>
#include <array>
#include <string_view>

class QLabel;
class QWidget;

namespace velorim::ui::controls {
class Button;
}

namespace velorim::ui::panel {

// The texts of a vocabulary table, in order.
template <std::size_t N>
QStringList texts(const std::array<std::string_view, N>& table) {
    QStringList list;
    for (const std::string_view text : table) list << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return list;
}

// Section and button colours of every tab.
inline constexpr const char* ACCENT = "#3498db";
inline constexpr const char* GREEN = "#27ae60";
inline constexpr const char* ORANGE = "#e67e22";
inline constexpr const char* PURPLE = "#8e44ad";
inline constexpr const char* RED = "#e74c3c";
inline constexpr const char* TEAL = "#16a085";
inline constexpr const char* DARK_BG = "#1e2a35";
inline constexpr const char* GRAY_SEP = "#3d4a56";
inline constexpr const char* NEUTRAL = "#5d6d7e";
inline constexpr const char* SECTION_GRAY = "#7f8c8d";
inline constexpr const char* BANNER_TEXT = "#ecf0f1";
inline constexpr const char* HINT = "gray";
inline constexpr const char* SWATCH_BORDER = "#555";

// The colour a filled button takes under the pointer; an unknown fill keeps its own colour.
QString hover_of(const QString& fill);

// Panel font sizes are pixel sizes: the 330-pixel column is laid out for them.
QFont ui_font(int pixels, bool bold = false);
QFont mono_font(int pixels);
// True when `text` holds a pictograph that should come from the colour emoji font.
bool carries_emoji(const QString& text);
// Gives `widget` the font `base`, with the colour emoji family behind it when `text` needs it.
void set_font_for(QWidget* widget, QFont base, const QString& text);

// Space around a widget placed in a panel column, as left, top, right, bottom pixels.
struct Pad {
    int left = 12;
    int top = 2;
    int right = 12;
    int bottom = 2;
};

// Adds `widget` to the vertical column `parent` with `pad` around it; no alignment fills the width.
void place(QWidget* parent, QWidget* widget, Pad pad, Qt::Alignment align = {});
// A transparent row placed in `parent`; its children go left to right.
QWidget* add_row(QWidget* parent, Pad pad, int spacing = 0);
// A vertical column container whose children are placed with `place`.
QWidget* make_column(QWidget* parent);

// A plain text in the interface font; the caller places it.
QLabel* make_text(QWidget* parent, const QString& text, const QFont& font, const QString& color = {});
// A caption "Segoe UI" `pixels` placed in the column.
QLabel* add_caption(QWidget* parent, const QString& text, int pixels = 11, bool bold = false, Pad pad = {12, 4, 12, 0});
// A grey hint, left-justified when it has several lines.
QLabel* add_hint(QWidget* parent, const QString& text, const QFont& font, Pad pad = {12, 2, 12, 2});

// Fill and hover colours, corner radius and font of a filled button.
void style_filled(controls::Button* button, const QString& fill, int height, const QFont& font, int radius = 6);
// The transparent button with a border that turns dark under the pointer.
void style_outlined(controls::Button* button, int height, const QFont& font);

}  // namespace velorim::ui::panel
