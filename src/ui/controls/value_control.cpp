/*
 * Judges a variant by its stored type alone, so the text "12" or a boolean is refused even though
 * QVariant could convert it to a number.
 */
#include "ui/controls/value_control.h"

namespace velorim::ui::controls {

bool holds_number(const QVariant& v) {
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Float:
        case QMetaType::Double:
            return true;
        default:
            return false;
    }
}

}  // namespace velorim::ui::controls
