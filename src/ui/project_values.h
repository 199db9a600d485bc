#pragma once
// A panel control's value as the project file holds it, and back: numbers stay numbers, a
// checkbox's 1/0 stays a number, text stays text.
#include "core/project/project_file.h"

#include <QString>
#include <QVariant>

namespace velorim::ui::project {

// The window's own project helpers, beside the core's project file module.
using namespace velorim::project;

Json to_json(const QVariant& value);
// What a control is offered for a value read from a file; invalid for null, arrays and objects.
QVariant to_variant(const Json& value);
QString to_qstring(const std::string& text);

}  // namespace velorim::ui::project
