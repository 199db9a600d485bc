/*
 * Makes the fonts, texts, rows and button styles from which the panel's tabs are assembled. New
 * widgets get their parent at once; the add_ functions also place them in the parent's column,
 * while the make_ functions leave that to the caller. Texts and buttons take their font through
 * set_font_for, which looks at the characters to decide whether an emoji family is needed, so a
 * button must have its text before it is styled.
 */
#include "ui/sidebar_theme.h"

#include "ui/appearance.h"
#include "ui/controls/button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velorim::ui::panel {

namespace {

struct FillHover {
    const char* fill;
    const char* hover;
};
// Pairs a fill with its colour under the pointer. A new button colour needs a row here to react
// visibly, because hover_of otherwise returns the fill itself.
constexpr FillHover BUTTON_HOVERS[] = {
    {ACCENT, "#2471a3"}, {GREEN, "#2ecc71"}, {PURPLE, "#7d3c98"}, {ORANGE, "#d35400"},
    {RED, "#c0392b"},    {TEAL, "#1abc9c"},  {NEUTRAL, "#717d8a"}, {DARK_BG, GRAY_SEP},
};

constexpr const char* EMOJI_FAMILY = "Noto Color Emoji";
constexpr const char* UI_FAMILY = "Segoe UI";
constexpr const char* MONO_FAMILY = "Consolas";
constexpr char32_t EMOJI_PRESENTATION = 0xFE0F;

// Symbol blocks whose pictographs (⚛ ⚡ ⚖ ✂ ✒ ✅ ➕ ⌨ ⬅ 〰) are drawn as colour emoji; arrows and
// geometric shapes (▶ ▼ ↗ ● ■) stay text.
struct CodeRange {
    // Both ends belong to the range.
    char32_t first;
    char32_t last;
};
// ▶ is U+25B6 and falls between the first two ranges, so it stays text, while ✂, U+2702, lies
// inside the second.
constexpr CodeRange EMOJI_RANGES[] = {
    {0x2300, 0x23FF}, {0x2600, 0x27BF}, {0x2B00, 0x2BFF}, {0x3030, 0x3030}, {0x1F000, 0x1FAFF},
};

}  // namespace

// Letter case is ignored: "#3498DB" matches the ACCENT row and gives "#2471a3".
QString hover_of(const QString& fill) {
    for (const auto& pair : BUTTON_HOVERS) {
        if (fill.compare(QLatin1String(pair.fill), Qt::CaseInsensitive) == 0) return QString::fromLatin1(pair.hover);
    }
    return fill;
}

QFont ui_font(int pixels, bool bold) {
    QFont font(UI_FAMILY);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont mono_font(int pixels) {
    QFont font(MONO_FAMILY);
    font.setPixelSize(pixels);
    // Where the named family is not installed, the hint steers Qt towards another fixed-pitch
    // font.
    font.setStyleHint(QFont::Monospace);
    return font;
}

// Works on whole code points, because pictographs above U+FFFF take two UTF-16 units: 📊 is
// U+1F4CA, and neither of its surrogate halves would fall into a range.
bool carries_emoji(const QString& text) {
    for (const char32_t cp : text.toUcs4()) {
        // This selector asks for the emoji form of the character before it, so it counts even when
        // that character lies outside the ranges.
        if (cp == EMOJI_PRESENTATION) return true;
        for (const auto& range : EMOJI_RANGES) {
            if (cp >= range.first && cp <= range.last) return true;
        }
    }
    return false;
}

// `base` is a copy, so the added families stay with this widget. The text is examined only now; if
// a later text brings in the first emoji, the function has to be called again.
void set_font_for(QWidget* widget, QFont base, const QString& text) {
    if (carries_emoji(text)) {
        // A family list bypasses the substitution table, so the stand-ins are listed by hand
        // ahead of the emoji font; otherwise its spaces and digits would win.
        QStringList families{base.family()};
        families << QFont::substitutes(base.family()) << QString::fromLatin1(EMOJI_FAMILY);
        base.setFamilies(families);
    }
    widget->setFont(base);
}

// `parent` must have a QVBoxLayout, as the cast is unchecked; a widget from make_column qualifies,
// one from add_row does not. Side padding becomes the margins of a wrapping line, while top and
// bottom become spacing in the column, so neighbours add up: a bottom of 2 and a next top of 2
// leave 4 pixels.
void place(QWidget* parent, QWidget* widget, Pad pad, Qt::Alignment align) {
    auto* column = static_cast<QVBoxLayout*>(parent->layout());
    if (pad.top > 0) column->addSpacing(pad.top);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(pad.left, 0, pad.right, 0);
    line->setSpacing(0);
    line->addWidget(widget, 0, align);
    column->addLayout(line);
    if (pad.bottom > 0) column->addSpacing(pad.bottom);
}

// The row is already placed when it is returned. Callers fill it through its layout, which they
// cast to QHBoxLayout, so that type must stay.
QWidget* add_row(QWidget* parent, Pad pad, int spacing) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    place(parent, row, pad);
    return row;
}

QWidget* make_column(QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return column;
}

QLabel* make_text(QWidget* parent, const QString& text, const QFont& font, const QString& color) {
    auto* label = new QLabel(text, parent);
    set_font_for(label, font, text);
    // Without this QLabel would guess the format and could read a text that resembles HTML as
    // markup.
    label->setTextFormat(Qt::PlainText);
    if (!color.isEmpty()) label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return label;
}

QLabel* add_caption(QWidget* parent, const QString& text, int pixels, bool bold, Pad pad) {
    QLabel* label = make_text(parent, text, ui_font(pixels, bold));
    place(parent, label, pad);
    return label;
}

QLabel* add_hint(QWidget* parent, const QString& text, const QFont& font, Pad pad) {
    QLabel* label = make_text(parent, text, font, QString::fromLatin1(HINT));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(parent, label, pad);
    return label;
}

void style_filled(controls::Button* button, const QString& fill, int height, const QFont& font, int radius) {
    set_font_for(button, font, button->text());
    button->setFixedHeight(height);
    // The call with two strings fills %1 and %2 together, and the number then goes to %3, the
    // radius.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none;"
                                         " border-radius: %3px; padding: 0 6px; }"
                                         "QPushButton:hover, QPushButton:pressed { background-color: %2; }")
                              .arg(fill, hover_of(fill))
                              .arg(radius));
}

void style_outlined(controls::Button* button, int height, const QFont& font) {
    set_font_for(button, font, button->text());
    button->setFixedHeight(height);
    // The text colour is read from the current theme now and written into the style sheet as a
    // fixed value, so a change of theme needs another call.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: transparent; color: %1; border: 2px solid %2;"
                                         " border-radius: 6px; padding: 0 6px; }"
                                         "QPushButton:hover, QPushButton:pressed { background-color: %3; color: %4; }")
                              .arg(current_theme().text.name(), GRAY_SEP, DARK_BG, BANNER_TEXT));
}

}  // namespace velorim::ui::panel
