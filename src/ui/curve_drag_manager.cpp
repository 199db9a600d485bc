/*
 * Shifts a picked curve vertically by the distance the pointer has travelled since the drag began.
 * A double click stores the curve's y values and the pointer's start; each motion then adds the
 * current offset to that stored copy, and a later single press ends the drag. The curve is held
 * weakly and the canvas through a QPointer, so either may disappear during a drag.
 */
#include "ui/curve_drag_manager.h"

#include "figure/axes.h"

namespace velorim::ui {

CurveDragManager::CurveDragManager(figure::FigureCanvas& canvas) : canvas_(&canvas) {
    using figure::CanvasEventType;
    connections_.push_back(canvas.connect_event(CanvasEventType::Pick, [this](const auto& e) { _on_pick(e); }));
    connections_.push_back(canvas.connect_event(CanvasEventType::Motion, [this](const auto& e) { _on_motion(e); }));
    connections_.push_back(
        canvas.connect_event(CanvasEventType::ButtonRelease, [this](const auto& e) { _on_release(e); }));
    connections_.push_back(canvas.connect_event(CanvasEventType::ButtonPress, [this](const auto& e) { _on_press(e); }));
}

CurveDragManager::~CurveDragManager() {
    // The callbacks capture this, so they must be disconnected while the canvas still exists.
    if (!canvas_) return;
    if (_active) canvas_->stop_animation();
    for (int id : connections_) canvas_->disconnect_event(id);
}

std::optional<double> CurveDragManager::pointer_y(const figure::CanvasEvent& event) const {
    const auto line = _line.lock();
    // The pointer may be over other axes than the curve's; the y is still worked out in the
    // curve's own axes.
    if (!line || line->axes() == nullptr || event.inaxes == nullptr) return std::nullopt;
    const auto d = line->axes()->device_to_data(event.pixel);
    if (!d) return std::nullopt;
    return d->y();
}

void CurveDragManager::_on_pick(const figure::CanvasEvent& event) {
    if (event.button != 1 || !event.dblclick) return;
    auto* picked = dynamic_cast<figure::Line2D*>(event.artist);
    if (!picked || picked->axes() == nullptr) return;
    _line = std::static_pointer_cast<figure::Line2D>(picked->shared_from_this());
    const auto y = pointer_y(event);
    if (!y) {
        drop();
        return;
    }
    _y_orig = picked->ydata();
    _drag_start = *y;
    _active = true;
    // The view stays where it is while the curve moves, as on the screen before the drag.
    picked->axes()->set_autoscale(false, false);
    if (canvas_) {
        canvas_->start_animation({_line});
        canvas_->set_cursor_shape(Qt::SizeAllCursor);
    }
}

void CurveDragManager::_on_motion(const figure::CanvasEvent& event) {
    if (!_active) return;
    const auto line = _line.lock();
    if (!line || line->axes() == nullptr) {
        drop();
        return;
    }
    const auto y = pointer_y(event);
    if (!y) return;
    // Starting from the stored values each time keeps rounding errors from piling up over many
    // motions.
    std::vector<double> moved = _y_orig;
    for (double& v : moved) v += *y - _drag_start;
    line->set_ydata(std::move(moved));
    if (canvas_) canvas_->draw_idle();
}

void CurveDragManager::_on_release(const figure::CanvasEvent& event) {
    if (!_active || event.button != 1) return;
    const auto y = pointer_y(event);
    if (!y) return;
    // Moves the origin and the start together, so the curve does not jump. With y 5 and start 2, a
    // release at 3 stores 6 and 3; a later motion to 4 gives 7, the same as 5 + (4 - 2).
    for (double& v : _y_orig) v += *y - _drag_start;
    _drag_start = *y;
}

void CurveDragManager::_on_press(const figure::CanvasEvent& event) {
    // The second press of a double click must not drop the curve that the same double click picks
    // up.
    if (!_active || event.button != 1 || event.dblclick) return;
    drop();
}

void CurveDragManager::drop() {
    // Remembered before the reset, because a pick that failed before the drag began has no
    // animation or cursor to undo.
    const bool was_active = _active;
    _active = false;
    _line.reset();
    _y_orig.clear();
    if (!canvas_ || !was_active) return;
    canvas_->stop_animation();
    canvas_->restore_cursor();
}

}  // namespace velorim::ui
