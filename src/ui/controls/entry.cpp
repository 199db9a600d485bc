#include "ui/controls/entry.h"

#include <limits>

namespace velorim::ui::controls {

Entry::Entry(QWidget* parent, const QString& initial, const QString& placeholder) : QLineEdit(parent) {
    // Whatever is typed or pasted is kept whole; the consumers decide what it means.
    setMaxLength(std::numeric_limits<int>::max());
    setPlaceholderText(placeholder);
    setText(initial);
    setCursorPosition(0);
}

bool Entry::set_value(const QVariant& v) {
    if (!v.canConvert<QString>()) return false;
    set(v.toString());
    return true;
}

}  // namespace velorim::ui::controls
