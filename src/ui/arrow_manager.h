#pragma once
// Arrows drawn on the figure with two clicks: the origin, then the head, which follows the pointer
// in between. An arrow can be dragged whole (its length and direction stay) and opens its editor
// on a double or right click. On 2D axes an arrow lives in data coordinates; on 3D axes its ends
// are points of the floor of the box, projected with the view current at each drawing and drawn
// flat over the axes.
#include "figure/arrow_patch.h"
#include "figure/text.h"
#include "figure/widgets/figure_canvas.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velorim::ui {

class ArrowEditor;

struct ArrowData {
    double x1 = 0.0, y1 = 0.0;  // origin
    double x2 = 0.0, y2 = 0.0;  // head end
    std::string color = "darkred";
    double linewidth = 2.0;
    std::string arrowstyle = "-|>";
    double mutation = 20.0;  // head size
    std::string label;       // drawn at the middle when not empty
    int label_size = 12;
    std::shared_ptr<figure::ArrowPatch> artist;
    std::shared_ptr<figure::Text> text_artist;
    std::weak_ptr<figure::Axes> ax;
};

enum class ArrowPlacement { Idle = 0, AwaitingOrigin = 1, AwaitingHead = 2 };

class ArrowManager {
public:
    ArrowManager(figure::FigureCanvas& canvas, figure::Figure& figure);
    ~ArrowManager();
    ArrowManager(const ArrowManager&) = delete;
    ArrowManager& operator=(const ArrowManager&) = delete;

    figure::FigureCanvas* canvas() const { return canvas_; }
    figure::Figure& figure() const { return figure_; }

    // Oldest first. The workspace empties it directly.
    std::vector<std::shared_ptr<ArrowData>> arrows;
    ArrowPlacement state = ArrowPlacement::Idle;
    std::shared_ptr<ArrowData> current_arrow;

    void start_drawing();
    void cancel_drawing();
    void clear_all();
    void render_all(figure::Axes* ax);
    // Takes the arrow out of the list and off the figure; false when it was not in the list.
    bool remove_arrow(const std::shared_ptr<ArrowData>& arrow);
    // Draws the arrow again on its own axes (after an edit).
    void redraw_arrow(ArrowData& arrow);
    void request_redraw();

    void _remove_artists(ArrowData& arrow);
    static bool _is_3d(const figure::Axes* ax);
    static QPointF _axes_frac_3d(const figure::Axes& ax, double x, double y);
    void _render_one(figure::Axes& ax, ArrowData& arrow);
    void _refresh_2d(ArrowData& arrow);
    void _refresh_3d(ArrowData& arrow);
    std::shared_ptr<ArrowData> _arrow_under(const figure::CanvasEvent& event) const;
    void _on_press(const figure::CanvasEvent& event);
    void _on_motion(const figure::CanvasEvent& event);
    void _on_release(const figure::CanvasEvent& event);

    // Opens the editor for an arrow; replaceable so that a caller can watch or intercept it.
    std::function<void(const std::shared_ptr<ArrowData>&)> open_editor;
    ArrowEditor* editor() const;
    const std::shared_ptr<ArrowData>& dragged() const { return drag_arr_; }

private:
    void refresh(ArrowData& arrow, const figure::Axes* under);
    void animate(const ArrowData& arrow);
    void end_drag();

    QPointer<figure::FigureCanvas> canvas_;
    figure::Figure& figure_;
    std::shared_ptr<ArrowData> drag_arr_;
    double drag_dx_ = 0.0;
    double drag_dy_ = 0.0;
    std::vector<int> connections_;
    QPointer<ArrowEditor> editor_;
};

// The pointer's place for an arrow: data coordinates on 2D axes, the floor point under the
// pointer on 3D axes. Nothing outside every axes.
std::optional<QPointF> arrow_point(const figure::CanvasEvent& event);

}  // namespace velorim::ui
