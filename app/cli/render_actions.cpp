#include "render_actions.h"

#include "ui/plot_ui.h"

#include <QFileInfo>
#include "ui/sidebar_ui.h"
#include "ui/theoretical_reading.h"

namespace velorim::cli {

namespace {

bool is_mosaic(const ui::SidebarUI& panel) {
    const QString expression = panel.value(QStringLiteral("expression_entry")).toString().trimmed();
    const QString type = panel.value(QStringLiteral("graph_type")).toString();
    return expression.startsWith(QStringLiteral("mosaic("), Qt::CaseInsensitive) ||
           (type.startsWith(QStringLiteral("Mosaico")) && type.contains(QChar(0x00D7)));
}

// Ctrl+G. A single theoretical panel is drawn from its settings alone; mosaics and the
// experimental drawing go through the workspace, which reads their panels.
void draw(ui::PlotUI& workspace, const RenderStep&, Json&) {
    const ui::SidebarUI* panel = workspace.sidebar();
    if (workspace.mode == ui::SidebarUI::THEORETICAL && panel && !is_mosaic(*panel)) {
        try {
            const auto what = ui::read_theoretical_figure(panel, workspace.plot_engine.parser);
            ui::draw_theoretical_on(*workspace.figure, workspace.plot_engine, what);
            // The project's saved view, as the window puts it on every new drawing.
            workspace.toolbar->apply_scales();
        } catch (...) {
            workspace.dialogs.error(QStringLiteral("Erro na Plotagem"), ui::full_diagnostic(std::current_exception()));
        }
        return;
    }
    workspace.draw();
    workspace.wait_idle();
}

// The button does nothing without a data file; a script is told why it got no area.
void integral(ui::PlotUI& workspace, const RenderStep&, Json& result) {
    if (workspace._exp_file.isEmpty()) {
        workspace.dialogs.warning(QStringLiteral("Aviso"), QStringLiteral("Carregue um arquivo de dados primeiro."));
        return;
    }
    workspace.last_integral.reset();
    workspace.show_integral();
    if (workspace.last_integral) result["area"] = json_number(*workspace.last_integral);
}

void deconvolve(ui::PlotUI& workspace, const RenderStep&, Json&) {
    workspace.deconvolve_raman();
    workspace.wait_idle();
}

// The points are clicked on the drawn signal (drawn first when nothing is), Enter leaves the
// marking, then "Aplicar".
void manual_baseline(ui::PlotUI& workspace, const RenderStep& step, Json& result) {
    if (workspace.figure->axes().empty()) draw(workspace, step, result);
    workspace.start_manual_baseline();
    if (!workspace._baseline_mode || workspace.figure->axes().empty()) return;
    figure::Axes* axes = workspace.figure->axes().front().get();
    for (const auto& [x, y] : step.points) {
        figure::CanvasEvent click;
        click.type = figure::CanvasEventType::ButtonPress;
        click.button = 1;
        click.inaxes = axes;
        click.xdata = x;
        click.ydata = y;
        workspace._baseline_click(click);
    }
    workspace.leave_baseline_mode();
    workspace.apply_manual_baseline();
}

// The listed files take the place of those added with "Adicionar Arquivo TL".
void tl_average(ui::PlotUI& workspace, const RenderStep& step, Json&) {
    workspace._tl_files.clear();
    for (const std::string& file : step.files) workspace._tl_files.append(QString::fromStdString(file));
    workspace.tl_plot_average();
    workspace.wait_idle();
}

void tl_intra(ui::PlotUI& workspace, const RenderStep&, Json&) {
    workspace.tl_plot_intra();
    workspace.wait_idle();
}

// The listed files become the batch, as "Adicionar Amostra(s)" would add them (a file that cannot
// be read is named in a warning and the others go on).
void fill_batch(ui::PlotUI& workspace, const RenderStep& step) {
    if (step.files.empty()) return;
    workspace.batch_clear();
    for (const std::string& file : step.files) {
        try {
            workspace.batch_engine.add_from_file(file);
        } catch (const std::exception& e) {
            workspace.dialogs.warning(QStringLiteral("Aviso"), QStringLiteral("Falha em ") +
                                                                   QFileInfo(QString::fromStdString(file)).fileName() +
                                                                   QStringLiteral(":\n") + QString::fromUtf8(e.what()));
        }
    }
    workspace._batch_update_label();
}

void batch_table(ui::PlotUI& workspace, const RenderStep& step, Json&) {
    fill_batch(workspace, step);
    workspace.batch_fit_table();
    workspace.wait_idle();
}

void batch_calibration(ui::PlotUI& workspace, const RenderStep& step, Json&) {
    fill_batch(workspace, step);
    workspace.batch_calibration();
    workspace.wait_idle();
}

void batch_spectra(ui::PlotUI& workspace, const RenderStep& step, Json&) {
    fill_batch(workspace, step);
    workspace.batch_spectra();
    workspace.wait_idle();
}

const std::vector<RenderAction> ACTIONS{
    {"draw", false, false, false, false, &draw},
    {"integral", true, false, false, false, &integral},
    {"deconvolve", true, false, false, false, &deconvolve},
    {"manual-baseline", true, false, true, false, &manual_baseline},
    {"tl-average", true, true, false, false, &tl_average},
    {"tl-intra", true, false, false, false, &tl_intra},
    {"batch-table", true, true, false, true, &batch_table},
    {"batch-calibration", true, true, false, true, &batch_calibration},
    {"batch-spectra", true, true, false, true, &batch_spectra},
};

}  // namespace

const std::vector<RenderAction>& render_actions() { return ACTIONS; }

const RenderAction* find_render_action(std::string_view name) {
    for (const RenderAction& action : ACTIONS) {
        if (name == action.name) return &action;
    }
    return nullptr;
}

std::string render_action_names() {
    std::string names;
    for (const RenderAction& action : ACTIONS) names += (names.empty() ? "" : ", ") + std::string(action.name);
    return names;
}

}  // namespace velorim::cli
