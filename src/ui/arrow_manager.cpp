/*
 * Turns canvas press, motion and release events into arrows on a figure. While an arrow is being
 * placed, presses set its origin and then its head; otherwise a press picks an existing arrow to
 * drag or edit. The coordinates in ArrowData are the source, and the shapes are built from them by
 * _render_one or moved in place by the refresh methods. An arrow being placed or dragged is handed
 * to the canvas animation, so ending either has to stop that animation too.
 */
#include "ui/arrow_manager.h"

#include "figure/axes.h"
#include "figure/axes3d.h"
#include "figure/figure.h"
#include "ui/arrow_editor.h"

#include <algorithm>
#include <cmath>

namespace velorim::ui {

namespace {

constexpr double ARROW_ZORDER = 300.0;
// One above the arrow, so a label is not hidden by its own shaft.
constexpr double LABEL_ZORDER = 301.0;
// Two clicks closer than this on the screen make no arrow.
constexpr double MIN_LENGTH_PX = 1.0;

// Position of v within the limits, held to 0..1: 3 in 2..6 gives 0.25 and 8 gives 1. Reversed
// limits work too, as both differences change sign; equal limits give the centre instead of a
// division by zero.
double fraction_of(double v, double lo, double hi) {
    if (hi == lo) return 0.5;
    return std::clamp((v - lo) / (hi - lo), 0.0, 1.0);
}

// The first axes (the main one, under its twins and overlays) whose box holds the pointer.
figure::Axes* base_axes_at(const figure::Figure& fig, QPointF pixel) {
    for (const auto& ax : fig.axes()) {
        if (ax->device_box().contains(pixel)) return ax.get();
    }
    return nullptr;
}

// The pointer in the coordinates an arrow on `ax` keeps.
std::optional<QPointF> point_on(const figure::Axes& ax, QPointF pixel) {
    // When no floor point lies under the pointer, a 3D axes falls through to the plain conversion.
    // Callers still check the result for empty.
    if (const auto* ax3 = dynamic_cast<const figure::Axes3D*>(&ax)) {
        if (auto floor = ax3->floor_point_at(pixel)) return floor;
    }
    return ax.device_to_data(pixel);
}

// Where the label goes: the middle of the shaft as drawn. On polar axes the straight shaft's
// middle is not the middle of the angles and radii.
QPointF label_anchor(figure::Axes& ax, QPointF a, QPointF b) {
    if (ax.kind() != "polar") return (a + b) / 2;
    ax.autoscale_view();  // the radius the next drawing starts from
    const double r0 = ax.ylim().first;
    // Radii count from r0, the lower radial limit, so it is subtracted before going to plane
    // coordinates and added back at the end. With r0 = 0, ends at angles 0 and pi/2 and radius 1
    // have their middle at angle pi/4 and radius 0.71, not 1.
    const QPointF pa = (a.y() - r0) * QPointF(std::cos(a.x()), std::sin(a.x()));
    const QPointF pb = (b.y() - r0) * QPointF(std::cos(b.x()), std::sin(b.x()));
    const QPointF m = (pa + pb) / 2;
    return {std::atan2(m.y(), m.x()), std::hypot(m.x(), m.y()) + r0};
}

}  // namespace

std::optional<QPointF> arrow_point(const figure::CanvasEvent& event) {
    if (event.inaxes == nullptr) return std::nullopt;
    return point_on(*event.inaxes, event.pixel);
}

ArrowManager::ArrowManager(figure::FigureCanvas& canvas, figure::Figure& figure) : canvas_(&canvas), figure_(figure) {
    using figure::CanvasEventType;
    // The handlers capture this, so the ids are kept for the destructor to disconnect them.
    connections_.push_back(canvas.connect_event(CanvasEventType::ButtonPress, [this](const auto& e) { _on_press(e); }));
    connections_.push_back(canvas.connect_event(CanvasEventType::Motion, [this](const auto& e) { _on_motion(e); }));
    connections_.push_back(
        canvas.connect_event(CanvasEventType::ButtonRelease, [this](const auto& e) { _on_release(e); }));
    open_editor = [this](const std::shared_ptr<ArrowData>& arrow) {
        editor_ = new ArrowEditor(arrow, *this, canvas_ ? canvas_->window() : nullptr);
        editor_->open_modal();
    };
}

// The editor holds a reference to this manager and so goes first. The canvas may already be gone,
// and then there is nothing to disconnect.
ArrowManager::~ArrowManager() {
    if (editor_) delete editor_.data();
    if (!canvas_) return;
    if (drag_arr_ || current_arrow) canvas_->stop_animation();
    for (int id : connections_) canvas_->disconnect_event(id);
}

ArrowEditor* ArrowManager::editor() const { return editor_.data(); }

void ArrowManager::request_redraw() {
    if (canvas_) canvas_->draw_idle();
}

void ArrowManager::start_drawing() {
    // An arrow half placed keeps its head where it last was.
    if (current_arrow && canvas_) canvas_->stop_animation();
    current_arrow.reset();
    state = ArrowPlacement::AwaitingOrigin;
}

void ArrowManager::cancel_drawing() {
    // Only an arrow waiting for its head has to be taken back, as it joined the list at the first
    // click. Before that click, resetting the state is enough.
    if (state == ArrowPlacement::AwaitingHead && current_arrow) {
        remove_arrow(current_arrow);
        if (canvas_) canvas_->stop_animation();
        request_redraw();
    }
    state = ArrowPlacement::Idle;
    current_arrow.reset();
}

void ArrowManager::clear_all() {
    end_drag();
    if (current_arrow && canvas_) canvas_->stop_animation();
    for (const auto& arrow : arrows) _remove_artists(*arrow);
    arrows.clear();
    state = ArrowPlacement::Idle;
    current_arrow.reset();
}

// Moves the whole list onto `ax`, since _render_one also records the axes. With a null `ax` the
// arrows stay in the list undrawn.
void ArrowManager::render_all(figure::Axes* ax) {
    end_drag();
    for (const auto& arrow : arrows) {
        _remove_artists(*arrow);
        if (ax) _render_one(*ax, *arrow);
    }
    // The animation was given the shapes just removed, so it has to be started again with the new
    // ones.
    if (current_arrow && canvas_ && canvas_->animating()) animate(*current_arrow);
}

bool ArrowManager::remove_arrow(const std::shared_ptr<ArrowData>& arrow) {
    if (drag_arr_ == arrow) end_drag();
    // Done before the lookup, so an arrow already out of the list still loses its shapes.
    _remove_artists(*arrow);
    const auto it = std::find(arrows.begin(), arrows.end(), arrow);
    if (it == arrows.end()) return false;
    arrows.erase(it);
    return true;
}

void ArrowManager::redraw_arrow(ArrowData& arrow) {
    const auto ax = arrow.ax.lock();
    _remove_artists(arrow);
    // Axes taken out of the figure keep no drawing.
    if (ax && figure_.axes_ptr(ax.get())) _render_one(*ax, arrow);
}

void ArrowManager::_remove_artists(ArrowData& arrow) {
    if (arrow.artist) arrow.artist->remove();
    if (arrow.text_artist) arrow.text_artist->remove();
    arrow.artist.reset();
    arrow.text_artist.reset();
}

bool ArrowManager::_is_3d(const figure::Axes* ax) { return dynamic_cast<const figure::Axes3D*>(ax) != nullptr; }

QPointF ArrowManager::_axes_frac_3d(const figure::Axes& ax, double x, double y) {
    if (const auto* ax3 = dynamic_cast<const figure::Axes3D*>(&ax)) {
        // The floor is the lower z limit. If the projection gives nothing, the position within the
        // x and y limits stands in for it.
        if (const auto f = ax3->project_to_axes_fraction(x, y, ax3->zlim().first)) return *f;
    }
    const auto [x0, x1] = ax.xlim();
    const auto [y0, y1] = ax.ylim();
    return {fraction_of(x, x0, x1), fraction_of(y, y0, y1)};
}

// Does not take old shapes off: the arrow must be new or have been through _remove_artists, or the
// earlier drawing loses its owner here.
void ArrowManager::_render_one(figure::Axes& ax, ArrowData& arrow) {
    const bool flat = _is_3d(&ax);
    QPointF a(arrow.x1, arrow.y1), b(arrow.x2, arrow.y2);
    if (flat) {
        a = _axes_frac_3d(ax, arrow.x1, arrow.y1);
        b = _axes_frac_3d(ax, arrow.x2, arrow.y2);
    }
    figure::ArrowProps props;
    props.style = arrow.arrowstyle;
    props.mutation_scale = arrow.mutation;
    props.color = arrow.color;
    props.linewidth_pt = arrow.linewidth;
    props.coords = flat ? figure::Coords::AxesFraction : figure::Coords::Data;
    props.zorder = ARROW_ZORDER;
    arrow.artist = ax.arrow(a.x(), a.y(), b.x(), b.y(), props);
    if (!arrow.label.empty()) {
        figure::TextProps tp;
        tp.color = arrow.color;
        tp.font.size_pt = arrow.label_size;
        tp.zorder = LABEL_ZORDER;
        tp.ha = "left";
        tp.va = "bottom";
        // The anchor is worked out from a and b, so the label must use the same coordinates as the
        // arrow.
        tp.coords = props.coords;
        const QPointF at = label_anchor(ax, a, b);
        arrow.text_artist = ax.text(at.x(), at.y(), arrow.label, tp);
    }
    arrow.ax = ax.shared_from_this();
}

void ArrowManager::_refresh_2d(ArrowData& arrow) {
    if (!arrow.artist) return;
    arrow.artist->set_positions(arrow.x1, arrow.y1, arrow.x2, arrow.y2);
    figure::Axes* ax = arrow.artist->axes();
    if (arrow.text_artist && !arrow.label.empty() && ax) {
        const QPointF at = label_anchor(*ax, {arrow.x1, arrow.y1}, {arrow.x2, arrow.y2});
        arrow.text_artist->set_position(at.x(), at.y());
    }
}

// The ends are projected again; the shapes stay the same objects so that a drag keeps
// animating them.
void ArrowManager::_refresh_3d(ArrowData& arrow) {
    const auto ax = arrow.ax.lock();
    if (!ax || !arrow.artist) return;
    const QPointF a = _axes_frac_3d(*ax, arrow.x1, arrow.y1);
    const QPointF b = _axes_frac_3d(*ax, arrow.x2, arrow.y2);
    arrow.artist->set_positions(a.x(), a.y(), b.x(), b.y());
    if (arrow.text_artist && !arrow.label.empty()) arrow.text_artist->set_position((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
}

void ArrowManager::refresh(ArrowData& arrow, const figure::Axes* own) {
    if (_is_3d(own)) {
        _refresh_3d(arrow);
    } else {
        _refresh_2d(arrow);
    }
}

std::shared_ptr<ArrowData> ArrowManager::_arrow_under(const figure::CanvasEvent& event) const {
    // Newest first, so where two arrows overlap the later one in the list is taken.
    for (auto it = arrows.rbegin(); it != arrows.rend(); ++it) {
        const figure::ArrowPatch* shape = (*it)->artist.get();
        // A shape of a figure cleared underneath keeps its last outline: it is no hit.
        if (!shape || shape->axes() == nullptr) continue;
        if (shape->contains(event.pixel, figure_.dpi())) return *it;
    }
    return nullptr;
}

void ArrowManager::animate(const ArrowData& arrow) {
    if (canvas_) canvas_->start_animation({arrow.artist, arrow.text_artist});
}

void ArrowManager::_on_press(const figure::CanvasEvent& event) {
    if (event.inaxes == nullptr) return;
    if (state == ArrowPlacement::AwaitingOrigin) {
        if (event.button != 1) return;
        // The arrow belongs to the first axes under the pointer, because the event may name a twin
        // or an overlay. The event's own axes serve only when that search finds none.
        figure::Axes* ax = base_axes_at(figure_, event.pixel);
        if (!ax) ax = event.inaxes;
        const auto p = point_on(*ax, event.pixel);
        if (!p) return;
        auto arrow = std::make_shared<ArrowData>();
        arrow->x1 = arrow->x2 = p->x();
        arrow->y1 = arrow->y2 = p->y();
        arrows.push_back(arrow);
        current_arrow = arrow;
        // Must come before animate and the first motion: it creates the shapes and sets arrow.ax,
        // which both rely on.
        _render_one(*ax, *arrow);
        animate(*arrow);
        request_redraw();
        state = ArrowPlacement::AwaitingHead;
        return;
    }
    if (state == ArrowPlacement::AwaitingHead) {
        // Other buttons are ignored here, so a right click during placement does not open an
        // editor.
        if (event.button != 1) return;
        if (current_arrow) {
            ArrowData& arrow = *current_arrow;
            const auto own = arrow.ax.lock();
            if (own) {
                if (const auto p = point_on(*own, event.pixel)) {
                    arrow.x2 = p->x();
                    arrow.y2 = p->y();
                }
                refresh(arrow, own.get());
                // Length is measured between projected points because data units have no fixed
                // size on screen. Ends 0.6 apart both ways are 0.85 long and the arrow is dropped;
                // 3 and 4 apart give 5 and it stays.
                const QPointF a = own->project(arrow.x1, arrow.y1), b = own->project(arrow.x2, arrow.y2);
                if (std::hypot(b.x() - a.x(), b.y() - a.y()) < MIN_LENGTH_PX) remove_arrow(current_arrow);
            }
            if (canvas_) canvas_->stop_animation();
            request_redraw();
        }
        current_arrow.reset();
        state = ArrowPlacement::Idle;
        return;
    }
    const auto hit = _arrow_under(event);
    if (!hit) return;
    if (event.dblclick || event.button == 3) {
        // A drag still active must end before the dialog opens, as the release that would end it
        // may not reach the canvas.
        end_drag();
        open_editor(hit);
        return;
    }
    if (event.button != 1) return;
    const auto own = hit->ax.lock();
    const auto p = own ? point_on(*own, event.pixel) : std::nullopt;
    if (!p) return;
    drag_arr_ = hit;
    drag_dx_ = hit->x1 - p->x();
    drag_dy_ = hit->y1 - p->y();
    animate(*hit);
    if (canvas_) canvas_->set_cursor_shape(Qt::SizeAllCursor);
}

void ArrowManager::_on_motion(const figure::CanvasEvent& event) {
    if (event.inaxes == nullptr) return;
    if (state == ArrowPlacement::AwaitingHead && current_arrow) {
        ArrowData& arrow = *current_arrow;
        const auto own = arrow.ax.lock();
        if (!own) return;
        // Converted with the arrow's own axes, even when the pointer has moved over another one.
        const auto p = point_on(*own, event.pixel);
        if (!p) return;
        arrow.x2 = p->x();
        arrow.y2 = p->y();
        refresh(arrow, own.get());
        request_redraw();
        return;
    }
    if (!drag_arr_) return;
    ArrowData& arrow = *drag_arr_;
    const auto own = arrow.ax.lock();
    // The axes or the shape can go away in mid-drag, for instance when the figure is cleared.
    if (!own || !arrow.artist || arrow.artist->axes() == nullptr) {
        end_drag();
        return;
    }
    const auto p = point_on(*own, event.pixel);
    if (!p) return;
    // The offset keeps the grabbed spot under the pointer. With x1 = 5 pressed at 7, drag_dx_ is
    // -2; moving to 9 gives dx = 9 - 2 - 5 = 2. Adding the same step to both ends keeps length and
    // direction.
    const double dx = p->x() + drag_dx_ - arrow.x1;
    const double dy = p->y() + drag_dy_ - arrow.y1;
    arrow.x1 += dx;
    arrow.y1 += dy;
    arrow.x2 += dx;
    arrow.y2 += dy;
    refresh(arrow, own.get());
    request_redraw();
}

void ArrowManager::_on_release(const figure::CanvasEvent&) { end_drag(); }

void ArrowManager::end_drag() {
    // Without this return, the release after the origin click would stop the animation of the
    // arrow being placed.
    if (!drag_arr_) return;
    drag_arr_.reset();
    if (!canvas_) return;
    canvas_->stop_animation();
    canvas_->restore_cursor();
}

}  // namespace velorim::ui
