#pragma once
// A text shown to the user; the workspace rewrites some of them (counters, file names).
#include <QLabel>

namespace velorim::ui::controls {

class Label : public QLabel {
    Q_OBJECT
public:
    Label(QWidget* parent, const QString& text);

    QString get() const { return text(); }
    void set(const QString& text) { setText(text); }
};

}  // namespace velorim::ui::controls
