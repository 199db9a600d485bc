/*
 * Sets the tick at construction and from variants.
 */
#include "ui/controls/check_box.h"

namespace velorim::ui::controls {

CheckBox::CheckBox(QWidget* parent, const QString& caption, bool ticked) : QCheckBox(caption, parent) {
    setChecked(ticked);
}

bool CheckBox::set_value(const QVariant& v) {
    if (v.metaType().id() == QMetaType::Bool) {
        set(v.toBool());
        return true;
    }
    // A refused value leaves the tick unchanged; 0.5 ticks, 0 clears.
    if (!holds_number(v)) return false;
    set(v.toDouble() != 0.0);
    return true;
}

}  // namespace velorim::ui::controls
