#pragma once
// Several lines of free text. Reading gives the whole text followed by one line break, the
// convention of multi-line text widgets that the parameter and mosaic readers rely on.
#include "ui/controls/value_control.h"

#include <QPlainTextEdit>

namespace velorim::ui::controls {

class TextBox : public QPlainTextEdit, public ValueControl {
    Q_OBJECT
public:
    TextBox(QWidget* parent, const QString& initial = {});

    QString get() const;
    void set(const QString& text) { setPlainText(text); }

    QVariant value() const override { return get(); }
    bool set_value(const QVariant& v) override;
};

}  // namespace velorim::ui::controls
