// The workspace's annotations: adding text boxes and arrows, drawing them again on every new
// drawing, forgetting them with a figure that starts without them, the legend editor, and their
// part of the project file.
#include "base/error.h"
#include "ui/annotation_records.h"
#include "ui/legend_editor.h"
#include "ui/plot_ui.h"

namespace velorim::ui {

namespace {

const char* const NO_DRAWING_TITLE = "Aviso";
const char* const NO_DRAWING_TEXT = "Gere um gráfico primeiro.";

// The most recently added axes that holds a drawing: a colour bar beside it is no place for a
// box (too narrow to drag in, and the next drawing puts the box on the main axes anyway).
figure::Axes* last_drawing_axes(const figure::Figure& fig) {
    const auto& list = fig.axes();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->kind() != "colorbar") return it->get();
    }
    return list.back().get();
}

}  // namespace

void PlotUI::_add_textbox() {
    if (figure->axes().empty()) {
        dialogs.warning(QString::fromUtf8(NO_DRAWING_TITLE), QString::fromUtf8(NO_DRAWING_TEXT));
        return;
    }
    text_manager->add_box(last_drawing_axes(*figure));
}

void PlotUI::_start_arrow() {
    if (figure->axes().empty()) {
        dialogs.warning(QString::fromUtf8(NO_DRAWING_TITLE), QString::fromUtf8(NO_DRAWING_TEXT));
        return;
    }
    arrow_manager->start_drawing();
}

void PlotUI::render_annotations(figure::Axes& ax) {
    text_manager->render_all(&ax);
    arrow_manager->render_all(&ax);
}

void PlotUI::forget_annotations() {
    text_manager->boxes.clear();
    arrow_manager->arrows.clear();
}

void PlotUI::open_legend_editor(figure::Axes& ax) {
    if (legend_editor) legend_editor->close();
    legend_editor = new LegendEditor(ax, *canvas, window());
    legend_editor->open_modal();
}

project::ExtraPart PlotUI::_annotations_part() {
    const auto write = [this] {
        if (text_manager->boxes.empty() && arrow_manager->arrows.empty()) return project::Json();
        return annotations_to_json(*text_manager, *arrow_manager);
    };
    const auto apply = [this](const project::Json& value) {
        AnnotationRecords records = annotations_from_json(value);
        text_manager->clear_all();
        arrow_manager->clear_all();
        text_manager->boxes = std::move(records.text_boxes);
        const auto& list = figure->axes();
        for (auto& [arrow, index] : records.arrows) {
            arrow_manager->arrows.push_back(arrow);
            if (!list.empty()) {
                figure::Axes& ax = static_cast<std::size_t>(index) < list.size() ? *list[index] : *list.front();
                arrow_manager->_render_one(ax, *arrow);
            }
        }
        if (!list.empty()) {
            for (const auto& box : text_manager->boxes) text_manager->_render_one(*list.front(), *box);
        }
        canvas->draw_idle();
    };
    return {"annotations", write, apply};
}

}  // namespace velorim::ui
