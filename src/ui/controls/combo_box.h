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

    // The value shown: for a choice listed with a caption, the choice itself, not its caption.
    QString get() const;
    // Shows `text`; a listed choice shows its caption.
    void set(const QString& text);
    QStringList choices() const;
    // Replaces the list; the shown value stays as it was. A caption, when given for a choice,
    // is what the list shows for it (e.g. "Canal 4 · Raman Shift" for "Canal 4").
    void set_choices(const QStringList& choices, const QStringList& captions = {});

    QVariant value() const override { return get(); }
    bool set_value(const QVariant& v) override;

signals:
    void picked(const QString& text);

protected:
    // The panel scrolls under the wheel; a list never changes its value by it.
    void wheelEvent(QWheelEvent* event) override;

private:
    int index_of_value(const QString& value) const;
    QString value_at(int index) const;

    bool finishing_typing_ = false;
};

}  // namespace velorim::ui::controls
