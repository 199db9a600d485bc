#pragma once
// Ticked or not; reads 1 or 0.
#include "ui/controls/value_control.h"

#include <QCheckBox>

namespace velorim::ui::controls {

class CheckBox : public QCheckBox, public ValueControl {
    Q_OBJECT
public:
    CheckBox(QWidget* parent, const QString& caption, bool ticked);

    int get() const { return isChecked() ? 1 : 0; }
    void set(bool ticked) { setChecked(ticked); }

    QVariant value() const override { return get(); }
    // Takes a boolean or a number (non-zero ticks); deciding what a text means is the caller's.
    bool set_value(const QVariant& v) override;
};

}  // namespace velorim::ui::controls
