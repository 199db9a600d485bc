/*
 * Renders a figure into a cached image, paints that image on the widget and hands input to
 * subscribers as canvas events. During an animation the cache holds only the background, and each
 * frame is a copy of it with the moving artists painted on top. dirty_ marks an image that is out
 * of date, and the duration of the last full rendering decides whether a resize first shows a
 * scaled copy. The figure's size is synced from the widget before each full rendering, so that
 * layout and pixels agree.
 */
#include "figure/widgets/figure_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QElapsedTimer>
#include <QTimer>
#include <QWheelEvent>
#include <vector>

#include "figure/axes.h"

namespace velorim::figure {

int canvas_button(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return 1;
        case Qt::MiddleButton: return 2;
        case Qt::RightButton: return 3;
        default: return 0;
    }
}

FigureCanvas::FigureCanvas(Figure& figure, QWidget* parent) : QWidget(parent), figure_(figure) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent() covers the whole widget with an opaque image, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(1, 1);
    resize_settle_ = new QTimer(this);
    // resizeEvent() restarts this timer, so draw() runs once, after the last size change, and not
    // at each step.
    resize_settle_->setSingleShot(true);
    resize_settle_->setInterval(RESIZE_SETTLE_MS);
    connect(resize_settle_, &QTimer::timeout, this, [this] { draw(); });
}

int FigureCanvas::connect_event(CanvasEventType type, Handler handler) {
    // Ids are not reused, so disconnecting an old id a second time cannot remove someone else's
    // handler.
    const int id = next_id_++;
    handlers_.emplace(id, std::make_pair(type, std::move(handler)));
    return id;
}

void FigureCanvas::disconnect_event(int id) { handlers_.erase(id); }

void FigureCanvas::emit_event(const CanvasEvent& e) {
    // A handler may connect or disconnect others: walk a snapshot of the ids.
    std::vector<int> ids;
    for (const auto& [id, entry] : handlers_) {
        if (entry.first == e.type) ids.push_back(id);
    }
    for (int id : ids) {
        // Looked up again because an earlier handler may have disconnected this one. Handlers
        // connected during the walk first hear the next event.
        const auto it = handlers_.find(id);
        if (it == handlers_.end()) continue;
        // The copy keeps the callable alive while it runs, even if it disconnects itself and so
        // erases its map entry.
        const Handler h = it->second.second;
        h(e);
    }
}

void FigureCanvas::sync_figure_size() {
    const double dpi = figure_.dpi();
    // A widget without area leaves the figure at its previous size. At 100 dpi, 1000 × 700 pixels
    // become 10 × 7 inches.
    if (width() > 0 && height() > 0) {
        figure_.set_size_inches(width() / dpi, height() / dpi);
    }
}

void FigureCanvas::render_cache() {
    QElapsedTimer clock;
    clock.start();
    const double dpr = devicePixelRatioF();
    // At least one pixel each way, since a zero-sized QImage is null and cannot be painted on.
    const QSize px(std::max(1, static_cast<int>(width() * dpr)),
                   std::max(1, static_cast<int>(height() * dpr)));
    if (cache_.size() != px) cache_ = QImage(px, QImage::Format_RGB32);
    const double dpi = figure_.dpi();
    // An inch is 0.0254 m: 100 dpi at pixel ratio 1 gives 3937 dots per metre.
    const int dpm = static_cast<int>(std::lround(dpi * dpr / 0.0254));
    cache_.setDotsPerMeterX(dpm);
    cache_.setDotsPerMeterY(dpm);
    cache_.fill(figure_.facecolor());
    {
        // The background of an animation leaves out what moves.
        std::vector<Artist*> hidden;
        if (animating_) {
            for (const auto& weak : moving_) {
                const auto a = weak.lock();
                if (a && a->visible()) {
                    a->set_visible(false);
                    // Only artists hidden here are listed, so those that were already invisible
                    // stay so afterwards.
                    hidden.push_back(a.get());
                }
            }
        }
        QPainter painter(&cache_);
        figure_.render(painter, px.width(), px.height(), dpi * dpr);
        for (Artist* a : hidden) a->set_visible(true);
    }
    if (dpr != 1.0) {
        // Hit tests work in widget pixels: lay out once more at the logical size.
        figure_.tight_bbox(dpi, 0.0);
    }
    cache_.setDevicePixelRatio(dpr);
    dirty_ = false;
    ++redraws_;
    last_render_ms_ = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    emit drawn();
}

void FigureCanvas::render_frame() {
    // QImage shares its pixels until one side is written to, so painting on frame_ detaches it and
    // leaves the background in cache_ intact.
    frame_ = cache_;
    QPainter painter(&frame_);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The painter works in widget pixels (the image carries the device pixel ratio), like the
    // layout the artists kept from the last full draw.
    RenderContext ctx(&painter, &frame_, figure_.dpi(), width(), height());
    for (const auto& weak : moving_) {
        const auto a = weak.lock();
        if (!a || a->axes() == nullptr || !a->visible()) continue;
        // Keeps one artist's pen, clip or transform from reaching the next.
        painter.save();
        a->draw(ctx);
        painter.restore();
    }
    ++frames_;
}

void FigureCanvas::draw() {
    sync_figure_size();
    render_cache();
    if (animating_) render_frame();
    update();
}

void FigureCanvas::draw_idle() {
    dirty_ = true;
    if (idle_pending_) return;
    idle_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the redraw, so that a draw_idle() made during it queues another one.
        idle_pending_ = false;
        // A paint event may have redrawn the figure since the request.
        if (!dirty_) return;
        // Only the moving artists are painted again; a change to anything else shows at the next
        // full rendering.
        if (animating_ && !cache_.isNull()) {
            dirty_ = false;
            render_frame();
            update();
            return;
        }
        draw();
    });
}

void FigureCanvas::start_animation(std::vector<std::weak_ptr<Artist>> moving) {
    // The set and the flag must be in place before render_cache(), which reads both to leave these
    // artists out of the background.
    moving_ = std::move(moving);
    animating_ = true;
    sync_figure_size();
    render_cache();
    render_frame();
    update();
}

void FigureCanvas::stop_animation() {
    if (!animating_) return;
    animating_ = false;
    moving_.clear();
    frame_ = QImage();
    // The cache still lacks the moving artists. Marking it dirty makes even a paint that comes
    // before the timer render the whole figure.
    draw_idle();
}

void FigureCanvas::set_rubberband(const QRectF& rect) {
    rubberband_ = rect;
    update();
}

void FigureCanvas::paintEvent(QPaintEvent*) {
    // Compared in widget pixels: an image 2000 pixels wide at ratio 2 counts as 1000.
    const QSize logical = cache_.isNull() ? QSize() : (QSizeF(cache_.size()) / cache_.devicePixelRatio()).toSize();
    const bool resizing = resize_settle_->isActive() && !animating_ && last_render_ms_ >= slow_render_ms_;
    if (!cache_.isNull() && logical != size() && resizing) {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRectF(rect()), cache_);
        return;
    }
    // A cache of the wrong size is rendered again even during an animation, because the frames are
    // built on it.
    if (cache_.isNull() || logical != size()) {
        sync_figure_size();
        render_cache();
        if (animating_) render_frame();
    } else if (dirty_) {
        if (animating_) {
            dirty_ = false;
            render_frame();
        } else {
            sync_figure_size();
            render_cache();
        }
    }
    QPainter p(this);
    p.drawImage(QPointF(0, 0), rendered());
    if (!rubberband_.isNull()) {
        QPen pen(Qt::black, 1.0, Qt::DashLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rubberband_.normalized());
    }
}

void FigureCanvas::resizeEvent(QResizeEvent*) {
    sync_figure_size();
    dirty_ = true;
    if (last_render_ms_ >= slow_render_ms_) resize_settle_->start();
    // Subscribers hear of the resize when the figure has its new size but before it is rendered at
    // that size.
    CanvasEvent e;
    e.type = CanvasEventType::Resize;
    emit_event(e);
}

CanvasEvent FigureCanvas::pointer_event(CanvasEventType type, QPointF pos) const {
    CanvasEvent e;
    e.type = type;
    e.pixel = pos;
    e.inaxes = figure_.axes_at(pos);
    if (e.inaxes != nullptr) {
        // Without a data position under the pointer, xdata and ydata stay empty although inaxes is
        // set.
        if (const auto d = e.inaxes->device_to_data(pos)) {
            e.xdata = d->x();
            e.ydata = d->y();
        }
    }
    return e;
}

void FigureCanvas::press(QMouseEvent* event, bool dblclick) {
    CanvasEvent e = pointer_event(CanvasEventType::ButtonPress, event->position());
    e.button = canvas_button(event->button());
    e.dblclick = dblclick;
    e.modifiers = event->modifiers();
    // The pick goes first, like a figure that listens before anyone else.
    const auto& list = figure_.axes();
    const double dpi = figure_.dpi();
    // Axes are tried from last to first and the search ends at the first hit, so a press emits at
    // most one Pick.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (Artist* a = (*it)->pick(e.pixel, dpi)) {
            CanvasEvent pick = e;
            pick.type = CanvasEventType::Pick;
            pick.artist = a;
            emit_event(pick);
            break;
        }
    }
    // The press is sent even after a pick. A subscriber that starts a drag from it can check
    // animating() to see whether a Pick handler took the artist.
    emit_event(e);
}

void FigureCanvas::mousePressEvent(QMouseEvent* event) { press(event, false); }

// Qt delivers this in place of the second press, so it has to emit a ButtonPress of its own.
void FigureCanvas::mouseDoubleClickEvent(QMouseEvent* event) { press(event, true); }

void FigureCanvas::mouseReleaseEvent(QMouseEvent* event) {
    CanvasEvent e = pointer_event(CanvasEventType::ButtonRelease, event->position());
    e.button = canvas_button(event->button());
    e.modifiers = event->modifiers();
    emit_event(e);
}

void FigureCanvas::mouseMoveEvent(QMouseEvent* event) {
    CanvasEvent e = pointer_event(CanvasEventType::Motion, event->position());
    // In a move event button() is always empty; the held buttons are in buttons(). With several
    // held, left wins over middle and middle over right.
    if (event->buttons() & Qt::LeftButton) e.button = 1;
    else if (event->buttons() & Qt::MiddleButton) e.button = 2;
    else if (event->buttons() & Qt::RightButton) e.button = 3;
    e.modifiers = event->modifiers();
    emit_event(e);
}

void FigureCanvas::wheelEvent(QWheelEvent* event) {
    CanvasEvent e = pointer_event(CanvasEventType::Scroll, event->position());
    // Qt counts 120 units for one notch of a common wheel, so a delta of -240 gives -2 steps;
    // finer devices give fractions.
    e.scroll_steps = event->angleDelta().y() / 120.0;
    e.modifiers = event->modifiers();
    emit_event(e);
}

void FigureCanvas::keyPressEvent(QKeyEvent* event) {
    // Key events carry no position, so the pointer's current place is used.
    const QPointF pos = mapFromGlobal(QCursor::pos());
    CanvasEvent e = pointer_event(CanvasEventType::KeyPress, pos);
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: e.key = "enter"; break;
        case Qt::Key_Escape: e.key = "escape"; break;
        // The typed text keeps its case: Shift with l gives "L". Keys that type nothing give an
        // empty string.
        default: e.key = event->text().toStdString(); break;
    }
    e.modifiers = event->modifiers();
    emit_event(e);
    // Window-wide shortcuts (Escape goes home) must still see the key.
    event->ignore();
}

}  // namespace velorim::figure
