/*
 * Hands the text and parent straight to QLabel.
 */
#include "ui/controls/label.h"

namespace velorim::ui::controls {

Label::Label(QWidget* parent, const QString& text) : QLabel(text, parent) {}

}  // namespace velorim::ui::controls
