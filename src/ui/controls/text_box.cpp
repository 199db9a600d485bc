#include "ui/controls/text_box.h"

#include <QTextDocument>

namespace velorim::ui::controls {

TextBox::TextBox(QWidget* parent, const QString& initial) : QPlainTextEdit(parent) {
    setPlainText(initial);
}

QString TextBox::get() const {
    // The raw text keeps non-breaking spaces as typed; blocks and soft breaks become '\n'.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text + QLatin1Char('\n');
}

bool TextBox::set_value(const QVariant& v) {
    if (!v.canConvert<QString>()) return false;
    set(v.toString());
    return true;
}

}  // namespace velorim::ui::controls
