/*
 * Draws the free text boxes as artists of an axes and routes the canvas's mouse events to them.
 * The records in `boxes` outlive their artists: render_all drops the old artists and builds new
 * ones, and _render_one stores each artist back in its record. A left press looks up the box under
 * the pointer, then either opens the editor or sets drag_, which motion follows and end_drag
 * clears. The canvas is held weakly, so code after construction tests the pointer before using it.
 */
#include "ui/text_manager.h"

#include "figure/axes.h"
#include "ui/text_box_editor.h"

#include <algorithm>

namespace velorim::ui {

namespace {

constexpr double BOX_PAD = 0.5;
constexpr double FRAME_WIDTH_PT = 1.5;
constexpr double BOX_ZORDER = 200.0;
constexpr double HIT_TOLERANCE_PT = 8.0;
const char* const BOX_FACE = "white";

// remove() comes before reset(), while the record can still reach the artist. A box without an
// artist passes through, so a repeated call does nothing.
void forget_artist(TextBoxData& box) {
    if (box.artist) box.artist->remove();
    box.artist.reset();
}

}  // namespace

// Leaves position, alignment and z-order alone, so it can restyle an artist already placed;
// _render_one sets those.
void apply_box_style(const TextBoxData& box, figure::Text& artist) {
    artist.set_text(box.content);
    figure::TextProps& p = artist.props();
    p.font.size_pt = box.fontsize;
    p.rotation_deg = box.rotation;
    p.color = box.text_color;
    p.has_box = true;
    p.box.style = "round";
    p.box.pad = BOX_PAD;
    p.box.facecolor = BOX_FACE;
    p.box.alpha = box.bg_alpha;
    // border_alpha only decides whether there is a frame: 0.9 and 0.1 draw the same one, while
    // 0.05 gives none because the comparison is strict.
    p.box.edgecolor = box.has_frame() ? box.border_color : "none";
    p.box.linewidth_pt = box.has_frame() ? FRAME_WIDTH_PT : 0.0;
}

TextBoxManager::TextBoxManager(figure::FigureCanvas& canvas, figure::Figure& figure)
    : canvas_(&canvas), figure_(figure) {
    using figure::CanvasEventType;
    // The callbacks capture this, so their ids are kept for the destructor to disconnect.
    connections_.push_back(canvas.connect_event(CanvasEventType::ButtonPress, [this](const auto& e) { _on_press(e); }));
    connections_.push_back(canvas.connect_event(CanvasEventType::Motion, [this](const auto& e) { _on_motion(e); }));
    connections_.push_back(
        canvas.connect_event(CanvasEventType::ButtonRelease, [this](const auto& e) { _on_release(e); }));
    open_editor = [this](const std::shared_ptr<TextBoxData>& box) {
        editor_ = new TextBoxEditor(box, *this, canvas_ ? canvas_->window() : nullptr);
        editor_->open_modal();
    };
}

TextBoxManager::~TextBoxManager() {
    // The editor was handed a reference to this manager and must not outlive it. This precedes the
    // early return because it applies with or without a canvas.
    if (editor_) delete editor_.data();
    if (!canvas_) return;
    if (drag_) canvas_->stop_animation();
    for (int id : connections_) canvas_->disconnect_event(id);
}

TextBoxEditor* TextBoxManager::editor() const { return editor_.data(); }

void TextBoxManager::request_redraw() {
    if (canvas_) canvas_->draw_idle();
}

// Without axes the record is only stored; a later render_all draws it.
std::shared_ptr<TextBoxData> TextBoxManager::add_box(figure::Axes* ax) {
    auto box = std::make_shared<TextBoxData>();
    boxes.push_back(box);
    if (ax) {
        _render_one(*ax, *box);
        request_redraw();
    }
    return box;
}

// Expects a box without an artist: add_box brings a new record and render_all calls forget_artist
// first.
void TextBoxManager::_render_one(figure::Axes& ax, TextBoxData& box) {
    figure::TextProps props;
    props.coords = figure::Coords::AxesFraction;
    props.ha = "center";
    props.va = "center";
    props.zorder = BOX_ZORDER;
    auto artist = std::make_shared<figure::Text>(box.x, box.y, box.content, props);
    apply_box_style(box, *artist);
    // Hit tests belong to the manager: the box stays out of the canvas's pick, so a curve under
    // it still receives its own double click.
    artist->set_pick_radius_pt(HIT_TOLERANCE_PT);
    artist->set_pickable(false);
    box.artist = ax.add(std::move(artist));
}

void TextBoxManager::render_all(figure::Axes* ax) {
    // The drag's animation runs on an artist about to be replaced, so it stops first. Null axes
    // take the boxes off the figure but keep the records.
    end_drag();
    for (const auto& box : boxes) {
        forget_artist(*box);
        if (ax) _render_one(*ax, *box);
    }
}

void TextBoxManager::clear_all() {
    end_drag();
    for (const auto& box : boxes) forget_artist(*box);
    boxes.clear();
    request_redraw();
}

bool TextBoxManager::remove_box(const std::shared_ptr<TextBoxData>& box) {
    if (drag_ == box) end_drag();
    // The artist goes even when the box is not in the list and the result is false.
    forget_artist(*box);
    const auto it = std::find(boxes.begin(), boxes.end(), box);
    if (it == boxes.end()) return false;
    boxes.erase(it);
    return true;
}

std::shared_ptr<TextBoxData> TextBoxManager::_box_at(const figure::CanvasEvent& event) const {
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        const figure::Text* artist = (*it)->artist.get();
        // An artist of a figure cleared underneath keeps its last outline: it is no hit.
        if (!artist || artist->axes() == nullptr || !artist->visible()) continue;
        if (artist->contains(event.pixel, figure_.dpi())) return *it;
    }
    return nullptr;
}

void TextBoxManager::_on_press(const figure::CanvasEvent& event) {
    if (event.button != 1) return;
    const auto box = _box_at(event);
    if (!box) return;
    if (event.dblclick) {
        end_drag();
        open_editor(box);
        return;
    }
    drag_ = box;
    if (canvas_) canvas_->start_animation({box->artist});
}

void TextBoxManager::_on_motion(const figure::CanvasEvent& event) {
    // Outside every axes the move is ignored but the drag goes on.
    if (!drag_ || event.inaxes == nullptr) return;
    figure::Text* artist = drag_->artist.get();
    figure::Axes* own = artist ? artist->axes() : nullptr;
    // The artist left its axes during the drag, so there are no fractions to compute.
    if (own == nullptr) {
        end_drag();
        return;
    }
    // Fractions of the box's own axes; the pointer must be over it (a twin or a colour bar
    // beside it has other fractions).
    if (!own->device_box().contains(event.pixel)) return;
    // The centre goes to the pointer itself, so a box grabbed near its edge jumps to be centred
    // there. Record and artist both take the value, and the next render_all keeps the place.
    const QPointF f = own->device_to_axes_fraction(event.pixel);
    drag_->x = f.x();
    drag_->y = f.y();
    artist->set_position(f.x(), f.y());
    request_redraw();
}

void TextBoxManager::_on_release(const figure::CanvasEvent&) { end_drag(); }

// Does nothing without a drag, so callers need not check and stop_animation answers a drag that
// _on_press began.
void TextBoxManager::end_drag() {
    if (!drag_) return;
    drag_.reset();
    if (canvas_) canvas_->stop_animation();
}

}  // namespace velorim::ui
