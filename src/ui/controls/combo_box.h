#pragma once
// An editable list: the user may pick a choice or type any text, and reading gives whatever is
// shown. `picked` fires only when the user picks an entry of the list; typing, setting the text
// from outside and replacing the choices never fire it.
#include "ui/controls/value_control.h"

#include <QComboBox>
#include <QStringList>

namespace velorim::ui::controls {

class ComboBox : public QComboBox, public ValueControl {
    Q_OBJECT
public:
    ComboBox(QWidget* parent, const QStringList& choices, const QString& initial);

    QString get() const { return currentText(); }
    void set(const QString& text);
    QStringList choices() const;
    // Replaces the list; the shown text stays as it was.
    void set_choices(const QStringList& choices);

    QVariant value() const override { return get(); }
    bool set_value(const QVariant& v) override;

signals:
    void picked(const QString& text);

protected:
    // The panel scrolls under the wheel; a list never changes its value by it.
    void wheelEvent(QWheelEvent* event) override;

private:
    bool finishing_typing_ = false;
};

}  // namespace velorim::ui::controls
