#pragma once
// What every control that holds a value offers to callers that only know it by name (the
// project file): read the value, or try to set one. A refused value leaves the control as it was.
#include <QVariant>

namespace velorim::ui::controls {

class ValueControl {
public:
    virtual ~ValueControl() = default;
    virtual QVariant value() const = 0;
    // False when the control cannot hold `v` (for example a text given to a slider).
    virtual bool set_value(const QVariant& v) = 0;
};

// True for the variant types that carry a number (not text, not a boolean).
bool holds_number(const QVariant& v);

}  // namespace velorim::ui::controls
