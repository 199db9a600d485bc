#pragma once
// The widget that shows a Figure, follows the window's size and turns Qt input into canvas
// events for subscribers (connect/disconnect by id). Pixel positions are widget pixels with the
// origin at the top-left corner; data coordinates belong to the axes under the pointer.
// While something is dragged the canvas animates: the figure without the moving artists is kept
// as a background image and each frame paints only the moving artists over a copy of it.
// A figure slow to render (a big mosaic) is not rendered again at every step of a window resize:
// the last rendering is shown scaled until the size has stayed put for a moment.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "figure/figure.h"

namespace velorim::figure {

class Artist;
class Axes;

enum class CanvasEventType {
    ButtonPress,
    ButtonRelease,
    Motion,
    Pick,
    KeyPress,
    Scroll,
    Resize,
};

struct CanvasEvent {
    CanvasEventType type = CanvasEventType::Motion;
    QPointF pixel;             // widget pixels, origin top-left
    int button = 0;            // 1 left, 2 middle, 3 right; 0 none
    bool dblclick = false;
    Axes* inaxes = nullptr;    // axes under the pointer
    std::optional<double> xdata;
    std::optional<double> ydata;
    Artist* artist = nullptr;  // pick events: the picked artist
    std::string key;           // key events: "enter", "escape", or the typed text
    Qt::KeyboardModifiers modifiers;
    double scroll_steps = 0.0;
};

class FigureCanvas : public QWidget {
    Q_OBJECT
public:
    explicit FigureCanvas(Figure& figure, QWidget* parent = nullptr);

    Figure& figure() const { return figure_; }
    using Handler = std::function<void(const CanvasEvent&)>;
    int connect_event(CanvasEventType type, Handler handler);
    void disconnect_event(int id);

    // Redraws now (while animating: the background, then a frame).
    void draw();
    // Asks for one redraw at the next idle moment; many calls before it make one redraw. While
    // animating, the redraw is one frame over the kept background.
    void draw_idle();
    int redraw_count() const { return redraws_; }
    // Renderings that took at least this long are shown scaled while the window is resized.
    void set_slow_render_ms(double ms) { slow_render_ms_ = ms; }
    static constexpr int RESIZE_SETTLE_MS = 150;

    // Starts animating `moving` (artists that vanish before the end are skipped); a new call
    // replaces the set. The next frame shows them at their current place.
    void start_animation(std::vector<std::weak_ptr<Artist>> moving);
    // Ends the animation with a full redraw at the next idle moment.
    void stop_animation();
    bool animating() const { return animating_; }
    int frame_count() const { return frames_; }
    void set_cursor_shape(Qt::CursorShape shape) { setCursor(shape); }
    void restore_cursor() { unsetCursor(); }
    // A dashed rectangle over the figure (zoom feedback); an empty rect hides it.
    void set_rubberband(const QRectF& rect);
    // The image last shown (device pixels of the widget).
    const QImage& rendered() const { return animating_ ? frame_ : cache_; }
    QSize sizeHint() const override { return {1000, 700}; }

signals:
    void drawn();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CanvasEvent pointer_event(CanvasEventType type, QPointF pos) const;
    void emit_event(const CanvasEvent& e);
    void press(QMouseEvent* event, bool dblclick);
    void render_cache();
    void render_frame();
    void sync_figure_size();

    Figure& figure_;
    QImage cache_;
    bool dirty_ = true;
    bool idle_pending_ = false;
    int redraws_ = 0;
    int next_id_ = 1;
    bool animating_ = false;
    int frames_ = 0;
    std::vector<std::weak_ptr<Artist>> moving_;
    QImage frame_;
    std::map<int, std::pair<CanvasEventType, Handler>> handlers_;
    QRectF rubberband_;
    double last_render_ms_ = 0.0;
    double slow_render_ms_ = 80.0;
    QTimer* resize_settle_ = nullptr;
};

// Qt button -> 1, 2, 3 (0 for others).
int canvas_button(Qt::MouseButton b);

}  // namespace velorim::figure
