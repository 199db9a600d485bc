/*
 * Watches a window through an event filter and passes the path of a dropped local file to a
 * callback. Events without such a file are left to the window's normal handling.
 */
#include "ui/data_file_drop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace velorim::ui {

namespace {

QString first_local_file(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return {};
    // Web links and other remote addresses are skipped, so a local file later in the list is still
    // found.
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) return url.toLocalFile();
    }
    return {};
}

}  // namespace

DataFileDrop::DataFileDrop(QWidget* window, QObject* owner, std::function<void(const QString& path)> open)
    : QObject(owner), window_(window), open_(std::move(open)) {
    window_->setAcceptDrops(true);
    window_->installEventFilter(this);
}

DataFileDrop::~DataFileDrop() {
    if (window_) window_->removeEventFilter(this);
}

bool DataFileDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // QDragEnterEvent derives from QDragMoveEvent, so this cast holds for both event types.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (first_local_file(drag->mimeData()).isEmpty()) return false;
        drag->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = first_local_file(drop->mimeData());
        if (path.isEmpty()) return false;
        drop->acceptProposedAction();
        open_(path);
        // Returning true ends the handling here, so the window does not process the same drop
        // again.
        return true;
    }
    return false;
}

}  // namespace velorim::ui
