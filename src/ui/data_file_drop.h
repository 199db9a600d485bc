#pragma once
// Files dropped anywhere on a window: the first local file is handed on, as if picked in the
// open dialog. Widgets that take drops themselves (text entries) keep theirs.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include <QWidget>

namespace velorim::ui {

class DataFileDrop : public QObject {
    Q_OBJECT
public:
    // Lives as long as `owner`; `window` is the widget that takes the drops.
    DataFileDrop(QWidget* window, QObject* owner, std::function<void(const QString& path)> open);
    ~DataFileDrop() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    std::function<void(const QString& path)> open_;
};

}  // namespace velorim::ui
