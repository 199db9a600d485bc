/*
 * Converts between Qt variants and JSON by the type actually held, passing text as UTF-8.
 */
#include "ui/project_values.h"

namespace velorim::ui::project {

Json to_json(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong: return Json(value.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float: return Json(value.toDouble());
        case QMetaType::Bool: return Json(value.toBool());
        // Every type not listed above is stored as its string form.
        default: return Json(value.toString().toStdString());
    }
}

QVariant to_variant(const Json& value) {
    if (value.is_boolean()) return QVariant(value.get<bool>());
    // Integers return as doubles: a saved 1 comes back as 1.0.
    if (value.is_number()) return QVariant(value.get<double>());
    if (value.is_string()) return QVariant(to_qstring(value.get_ref<const std::string&>()));
    return {};
}

QString to_qstring(const std::string& text) {
    // The explicit size keeps text after an embedded zero byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace velorim::ui::project
