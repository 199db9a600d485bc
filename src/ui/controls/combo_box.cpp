#include "ui/controls/combo_box.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace velorim::ui::controls {

ComboBox::ComboBox(QWidget* parent, const QStringList& choices, const QString& initial) : QComboBox(parent) {
    // When typing ends (Enter, focus leaving) on a text that equals a choice, the list reports an
    // activation of that choice. That is typing, not a pick: the two connections around the
    // list's own one mark the moment.
    auto* edit = new QLineEdit(this);
    connect(edit, &QLineEdit::editingFinished, this, [this] { finishing_typing_ = true; });
    setLineEdit(edit);
    connect(edit, &QLineEdit::editingFinished, this, [this] { finishing_typing_ = false; });
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!finishing_typing_) emit picked(value_at(index));
    });
    // Typed text stays exactly as typed: no completion, and Enter never adds it to the list.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    addItems(choices);
    set(initial);
}

QString ComboBox::value_at(int index) const {
    const QVariant value = itemData(index);
    return value.isValid() ? value.toString() : itemText(index);
}

int ComboBox::index_of_value(const QString& value) const {
    for (int i = 0; i < count(); ++i) {
        if (value_at(i) == value) return i;
    }
    return -1;
}

QString ComboBox::get() const {
    const QString shown = currentText();
    const int index = findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return index >= 0 ? value_at(index) : shown;
}

void ComboBox::set(const QString& text) {
    const QSignalBlocker quiet(this);
    int index = index_of_value(text);
    if (index < 0) index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) setCurrentIndex(index);
    setEditText(index >= 0 ? itemText(index) : text);
    lineEdit()->setCursorPosition(0);
}

QStringList ComboBox::choices() const {
    QStringList list;
    for (int i = 0; i < count(); ++i) list << value_at(i);
    return list;
}

void ComboBox::set_choices(const QStringList& choices, const QStringList& captions) {
    const QString shown = get();
    const QSignalBlocker quiet(this);
    clear();
    for (int i = 0; i < choices.size(); ++i) {
        const QString caption = captions.value(i);
        if (caption.isEmpty() || caption == choices[i]) {
            addItem(choices[i]);
        } else {
            addItem(caption, choices[i]);
        }
    }
    set(shown);
}

bool ComboBox::set_value(const QVariant& v) {
    if (!v.canConvert<QString>()) return false;
    set(v.toString());
    return true;
}

void ComboBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

}  // namespace velorim::ui::controls
