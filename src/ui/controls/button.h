#pragma once
// A caption and one action. The action is whatever was set last; pressing the button without
// one does nothing.
#include <QPushButton>
#include <functional>

namespace velorim::ui::controls {

class Button : public QPushButton {
    Q_OBJECT
public:
    Button(QWidget* parent, const QString& caption);

    void set_action(std::function<void()> action) { action_ = std::move(action); }
    // Runs the current action, as a press does.
    void invoke() const;

private:
    std::function<void()> action_;
};

}  // namespace velorim::ui::controls
