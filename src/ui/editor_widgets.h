#pragma once
// The building blocks the annotation editors share: their heading, captions, a slider with its
// value shown at the right, filled buttons with a hover colour, the colour chooser and the
// warning box (both replaceable, so a caller can answer them without a person).
#include <QColor>
#include <QFont>
#include <QString>
#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class QWidget;

namespace velorim::ui::editor {

inline constexpr const char* VALUE_COLOR = "#3498db";
inline constexpr const char* APPLY_FACE = "#27ae60";
inline constexpr const char* APPLY_HOVER = "#2ecc71";
inline constexpr const char* DELETE_FACE = "#e74c3c";
inline constexpr const char* DELETE_HOVER = "#c0392b";

// Returns the chosen colour, or an invalid colour when the person cancels.
using ColorChooser = std::function<QColor(const QColor& initial, const QString& title)>;
ColorChooser native_color_chooser(QWidget* parent);
using Warning = std::function<void(const QString& title, const QString& text)>;
Warning native_warning(QWidget* parent);

QFont ui_font(int pixels, bool bold = false);
QFont mono_font(int pixels);

QLabel* add_label(QBoxLayout* column, const QString& text, const QFont& font);

// A caption on the left, the current value on the right, the slider below; `min`..`max` are
// the slider's whole steps.
struct ValueSlider {
    QSlider* slider = nullptr;
    QLabel* value = nullptr;
};
ValueSlider add_value_slider(QVBoxLayout* column, const QString& caption, int min, int max, int caption_pixels = 12);
QSlider* add_slider(QVBoxLayout* column, int min, int max);

QPushButton* filled_button(const QString& text, const char* face, const char* hover);

}  // namespace velorim::ui::editor
