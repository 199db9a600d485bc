#include "ui/controls/button.h"

namespace velorim::ui::controls {

Button::Button(QWidget* parent, const QString& caption) : QPushButton(caption, parent) {
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [this] { invoke(); });
}

void Button::invoke() const {
    // A copy, so an action that replaces the button's action (or ends the panel) runs to its end.
    const std::function<void()> action = action_;
    if (action) action();
}

}  // namespace velorim::ui::controls
