#pragma once
// Free text boxes on the plot. The records live apart from the figure so that every new drawing
// places them again at the same fractions of its axes; the manager draws them, finds the box
// under the pointer (the newest wins), drags it with the left button and opens its editor on a
// double click.
#include "figure/text.h"
#include "figure/widgets/figure_canvas.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velorim::ui {

class TextBoxEditor;

struct TextBoxData {
    std::string content = "Anotação";
    double x = 0.5;  // centre, in fractions of the axes (0,0 lower left)
    double y = 0.5;
    int fontsize = 12;
    double rotation = 0.0;  // degrees, counter-clockwise
    std::string text_color = "black";
    std::string border_color = "gray";
    double bg_alpha = 0.7;      // face and frame
    double border_alpha = 0.9;  // a frame is drawn only above FRAME_THRESHOLD
    std::shared_ptr<figure::Text> artist;

    static constexpr double FRAME_THRESHOLD = 0.05;
    bool has_frame() const { return border_alpha > FRAME_THRESHOLD; }
};

// The look of a box's artist from its record (text, size, rotation, colours, background).
void apply_box_style(const TextBoxData& box, figure::Text& artist);

class TextBoxManager {
public:
    TextBoxManager(figure::FigureCanvas& canvas, figure::Figure& figure);
    ~TextBoxManager();
    TextBoxManager(const TextBoxManager&) = delete;
    TextBoxManager& operator=(const TextBoxManager&) = delete;

    figure::FigureCanvas* canvas() const { return canvas_; }
    figure::Figure& figure() const { return figure_; }

    // Creation order; the last lies on top. The workspace empties it directly.
    std::vector<std::shared_ptr<TextBoxData>> boxes;

    std::shared_ptr<TextBoxData> add_box(figure::Axes* ax);
    void render_all(figure::Axes* ax);
    void clear_all();
    // Takes the box out of the list and off the figure; false when it was not in the list.
    bool remove_box(const std::shared_ptr<TextBoxData>& box);

    void _render_one(figure::Axes& ax, TextBoxData& box);
    std::shared_ptr<TextBoxData> _box_at(const figure::CanvasEvent& event) const;
    void _on_press(const figure::CanvasEvent& event);
    void _on_motion(const figure::CanvasEvent& event);
    void _on_release(const figure::CanvasEvent& event);

    // Opens the editor for a box; replaceable so that a caller can watch or intercept it.
    std::function<void(const std::shared_ptr<TextBoxData>&)> open_editor;
    // The editor opened last, while it is open.
    TextBoxEditor* editor() const;
    const std::shared_ptr<TextBoxData>& dragged() const { return drag_; }
    // A redraw at the canvas's next idle moment.
    void request_redraw();

private:
    void end_drag();

    QPointer<figure::FigureCanvas> canvas_;
    figure::Figure& figure_;
    std::shared_ptr<TextBoxData> drag_;
    std::vector<int> connections_;
    QPointer<TextBoxEditor> editor_;
};

}  // namespace velorim::ui
