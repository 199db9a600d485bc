#pragma once
// One line of free text. The grey placeholder is only painted while the entry is empty; it is
// never part of what the entry reads.
#include "ui/controls/value_control.h"

#include <QLineEdit>

namespace velorim::ui::controls {

class Entry : public QLineEdit, public ValueControl {
    Q_OBJECT
public:
    Entry(QWidget* parent, const QString& initial = {}, const QString& placeholder = {});

    QString get() const { return text(); }
    void set(const QString& text) { setText(text); }

    QVariant value() const override { return get(); }
    bool set_value(const QVariant& v) override;
};

}  // namespace velorim::ui::controls
