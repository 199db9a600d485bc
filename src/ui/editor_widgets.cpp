/*
 * Builds small styled widgets and adds them to a layout handed in by the caller, or returns them
 * for the caller to place. The two factories for dialogs return callables that can be kept and
 * called later. The sliders and their value labels are not connected here: the caller does that.
 */
#include "ui/editor_widgets.h"

#include "ui/sidebar_theme.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace velorim::ui::editor {

namespace {

constexpr int BUTTON_HEIGHT = 36;
constexpr int BUTTON_RADIUS = 6;

}  // namespace

ColorChooser native_color_chooser(QWidget* parent) {
    // A QPointer, because the callable may outlive the widget; the dialog then simply opens
    // without a parent.
    QPointer<QWidget> owner(parent);
    return [owner](const QColor& initial, const QString& title) {
        return QColorDialog::getColor(initial, owner, title);
    };
}

Warning native_warning(QWidget* parent) {
    QPointer<QWidget> owner(parent);
    return [owner](const QString& title, const QString& text) { QMessageBox::warning(owner, title, text); };
}

QFont ui_font(int pixels, bool bold) { return panel::ui_font(pixels, bold); }

QFont mono_font(int pixels) { return panel::mono_font(pixels); }

QLabel* add_label(QBoxLayout* column, const QString& text, const QFont& font) {
    // Created without a parent; Qt gives it one when the layout belongs to a widget.
    auto* label = new QLabel(text);
    panel::set_font_for(label, font, text);
    column->addWidget(label);
    return label;
}

ValueSlider add_value_slider(QVBoxLayout* column, const QString& caption, int min, int max, int caption_pixels) {
    auto* row = new QHBoxLayout;
    auto* name = new QLabel(caption);
    name->setFont(ui_font(caption_pixels));
    // Starts empty, so the caller must write the first value as well as follow later changes.
    auto* value = new QLabel;
    value->setFont(ui_font(caption_pixels, true));
    value->setStyleSheet(QStringLiteral("color: %1;").arg(VALUE_COLOR));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(name);
    row->addStretch(1);
    row->addWidget(value);
    column->addLayout(row);
    // The slider is added after the caption row, which places it below.
    return {add_slider(column, min, max), value};
}

QSlider* add_slider(QVBoxLayout* column, int min, int max) {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(min, max);
    slider->setSingleStep(1);
    // Equal to the single step, so a click on the groove or a page key also moves by one.
    slider->setPageStep(1);
    column->addWidget(slider);
    return slider;
}

QPushButton* filled_button(const QString& text, const char* face, const char* hover) {
    auto* button = new QPushButton(text);
    panel::set_font_for(button, ui_font(13, true), text);
    button->setMinimumHeight(BUTTON_HEIGHT);
    button->setCursor(Qt::PointingHandCursor);
    // The two colours are filled in by a single arg call; the next call then fills the lowest
    // marker left, %3, with the radius.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: %3px;"
                                         " padding: 4px 10px; }"
                                         "QPushButton:hover { background: %2; }")
                              .arg(QLatin1String(face), QLatin1String(hover))
                              .arg(BUTTON_RADIUS));
    return button;
}

}  // namespace velorim::ui::editor
