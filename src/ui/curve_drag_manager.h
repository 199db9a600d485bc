#pragma once
// Moves a drawn curve up and down with the mouse, to pull overlapping curves apart for a picture:
// a double click on a pickable curve makes it follow the pointer (no button held), a single click
// drops it. Only the drawn y values change; the data behind the drawing stay as they were.
#include "figure/line2d.h"
#include "figure/widgets/figure_canvas.h"

#include <QPointer>
#include <memory>
#include <vector>

namespace velorim::ui {

class CurveDragManager {
public:
    explicit CurveDragManager(figure::FigureCanvas& canvas);
    ~CurveDragManager();
    CurveDragManager(const CurveDragManager&) = delete;
    CurveDragManager& operator=(const CurveDragManager&) = delete;

    bool active() const { return _active; }
    figure::Line2D* line() const { return _line.lock().get(); }

    void _on_pick(const figure::CanvasEvent& event);
    void _on_motion(const figure::CanvasEvent& event);
    void _on_release(const figure::CanvasEvent& event);
    void _on_press(const figure::CanvasEvent& event);

private:
    // The pointer's y in the data coordinates of the followed curve's axes.
    std::optional<double> pointer_y(const figure::CanvasEvent& event) const;
    void drop();

    QPointer<figure::FigureCanvas> canvas_;
    std::weak_ptr<figure::Line2D> _line;
    std::vector<double> _y_orig;
    double _drag_start = 0.0;
    bool _active = false;
    std::vector<int> connections_;
};

}  // namespace velorim::ui
