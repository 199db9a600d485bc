// velorim-cli render: a project opened offscreen in the real panel and workspace, the panel
// changed by --set, a data file imported, the actions run as button presses would run them, and
// the last figure exported as the export buttons export it. Every message box the window would
// show is one line "Título: texto" on stderr.
#include "cli_common.h"
#include "render_actions.h"
#include "render_script.h"
#include "figure/description/figure_description.h"
#include "figure/export.h"
#include "base/atomic_file.h"
#include "base/error.h"
#include "ui/menu_ui.h"
#include "ui/offscreen_application.h"
#include "ui/plot_ui.h"
#include "core/project/project_file.h"
#include "ui/project_values.h"
#include "ui/sidebar_ui.h"

#include <iostream>
#include <memory>

namespace {

using velorim::Error;
using velorim::cli::Json;
using velorim::cli::RenderScript;
using velorim::cli::RenderStep;
using velorim::cli::UsageError;
namespace ui = velorim::ui;

// Handed to save_figure for --out whatever the file's extension. The figure itself stays at
// FIGURE_DPI.
constexpr double PNG_DPI = 300.0;

// A project with no "mode" opens as theoretical, but one whose "mode" is another text or not a
// string is refused with Error, which main turns into exit status 1. The result is later compared
// with SidebarUI::EXPERIMENTAL, so the two literals here must stay equal to the panel's own mode
// names.
QString environment_of(const velorim::project::Json& project) {
    const auto mode = project.find("mode");
    if (mode == project.end()) return ui::SidebarUI::THEORETICAL;
    if (mode->is_string() && (*mode == "theoretical" || *mode == "experimental")) {
        return QString::fromStdString(mode->get<std::string>());
    }
    throw Error("O projeto não indica um ambiente conhecido em \"mode\" (theoretical ou experimental).");
}

// The message boxes of the workspace, one line each on stderr, counted.
struct MessageLog {
    // The counts only grow. A caller notes them before a step and compares afterwards, so boxes
    // from earlier steps don't count against a later one.
    int errors = 0;
    int warnings = 0;

    // Line breaks in the text become spaces, which keeps one box on one line for scripts that read
    // stderr line by line.
    static void print(const QString& title, const QString& text) {
        QString line = title + QStringLiteral(": ") + text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        std::cerr << line.toStdString() << "\n";
    }
    // The error and warning handlers keep a pointer to this log, so it must stay in place while
    // the steps run. Information boxes are printed but not counted, and so they cannot stop a run.
    void attach(ui::WorkspaceDialogs& dialogs) {
        dialogs.error = [this](const QString& title, const QString& text) {
            ++errors;
            print(title, text);
        };
        dialogs.warning = [this](const QString& title, const QString& text) {
            ++warnings;
            print(title, text);
        };
        dialogs.info = [](const QString& title, const QString& text) { print(title, text); };
    }
};

// Goes through the whole script before any window exists, so a mistake in the fourth step is
// reported without running the first three. Steps that are settings are passed over, because
// control names can be checked only against a built panel. run_render relies on this pass when it
// looks actions up again.
void check_actions(const RenderScript& script, const QString& mode) {
    for (const RenderStep& step : script.steps) {
        if (!step.is_action()) continue;
        const velorim::cli::RenderAction* action = velorim::cli::find_render_action(step.action);
        if (!action) {
            throw UsageError("ação desconhecida \"" + step.action + "\" (ações: " + velorim::cli::render_action_names() + ")");
        }
        if (action->experimental_only && mode != ui::SidebarUI::EXPERIMENTAL) {
            throw UsageError("a ação " + step.action + " só existe no ambiente experimental");
        }
        // Files are optional even for an action that takes them, while points are compulsory where
        // they are taken: draw with --points is refused, and so is manual-baseline without them.
        if (!step.files.empty() && !action->takes_files) throw UsageError("a ação " + step.action + " não usa --files");
        if (step.has_points && !action->takes_points) throw UsageError("a ação " + step.action + " não usa --points");
        if (action->takes_points && !step.has_points) throw UsageError("a ação " + step.action + " precisa de --points");
    }
    // These belong to the script and not to one step, hence the check outside the loop.
    if ((script.data || script.x || script.y) && mode != ui::SidebarUI::EXPERIMENTAL) {
        throw UsageError("--data, --x e --y só valem em projetos do ambiente experimental");
    }
}

// --set NAME=VALUE, as the project reader sets a value: NAME is a control's name (or a project
// key); a check box takes what the reader takes for ticked, a slider a number, the rest the text.
void apply_setting(ui::SidebarUI& panel, const RenderStep& step) {
    QString name = QString::fromStdString(step.set_name);
    // A control's own name wins. The table of project keys is consulted only when the panel has no
    // control so named, and a key without a control leaves the name as it was, to be refused
    // below.
    if (!panel.control(name)) {
        const ui::project::ProjectKey* key = ui::project::find_key(step.set_name);
        if (key && !key->control.empty()) name = QString::fromLatin1(key->control.data(), key->control.size());
    }
    // A control that exists but has no valid value gets the same refusal as a missing one.
    if (!panel.control(name) || !panel.value(name).isValid()) {
        throw UsageError("--set: o painel não tem o controle \"" + step.set_name + "\"");
    }
    const QString text = ui::project::to_qstring(step.set_value);
    bool accepted = false;
    if (panel.control<ui::controls::CheckBox>(name)) {
        // The value starts as plain text and is replaced if it parses as JSON, so "0" reaches
        // truthy as a number and "false" as a boolean, while a word such as abc stays a string.
        ui::project::Json value = ui::project::Json(step.set_value);
        try {
            value = ui::project::Json::parse(step.set_value);
        } catch (const ui::project::Json::exception&) {
        }
        accepted = panel.set_value(name, ui::project::truthy(value));
    } else if (panel.control<ui::controls::Slider>(name)) {
        accepted = panel.set_value(name, velorim::cli::parse_number(step.set_value, "--set " + step.set_name));
    } else {
        accepted = panel.set_value(name, text);
    }
    // A refused value is a usage error even when earlier actions have already run; export_figure
    // has not been reached by then.
    if (!accepted) throw UsageError("--set: o controle \"" + step.set_name + "\" recusou o valor \"" + step.set_value + "\"");
}

// Imports the data file and picks the columns, before the first action.
bool import_data(ui::PlotUI& workspace, const RenderScript& script, MessageLog& log) {
    if (script.data) {
        // Opening the project may already have logged errors, so only an increase counts: going
        // from 1 to 2 fails the import, staying at 1 does not.
        const int errors = log.errors;
        workspace.import_path(QString::fromStdString(*script.data));
        // Must come before the count is read and the columns are picked, so that both see the
        // finished import.
        workspace.wait_idle();
        if (log.errors > errors) return false;
    }
    ui::SidebarUI* panel = workspace.sidebar();
    // Applies without --data too, picking from the data the project itself opened.
    if (panel && script.x) panel->set_value(QStringLiteral("col_x_selector"), QString::fromStdString(*script.x));
    if (panel && script.y) panel->set_value(QStringLiteral("col_y_selector"), QString::fromStdString(*script.y));
    return true;
}

// Writes just the outputs the script asks for and returns their paths under "out", "figure_json"
// and "project". With none requested the object is empty.
Json export_figure(ui::PlotUI& workspace, const RenderScript& script) {
    // The canvas was never laid out in a window; the figure takes the size the window gives it.
    workspace.figure->set_size_inches(ui::PlotUI::FIGURE_WIDTH_IN, ui::PlotUI::FIGURE_HEIGHT_IN);
    workspace.figure->set_dpi(ui::PlotUI::FIGURE_DPI);
    Json written = Json::object();
    if (script.out) {
        velorim::figure::ExportOptions options;
        options.dpi = PNG_DPI;
        options.tight = true;
        velorim::figure::save_figure(*workspace.figure, *script.out, options);
        written["out"] = *script.out;
    }
    // With --out, save_figure has already drawn the figure, so the description has to come after
    // it. Without --out the figure is rendered here only for the effect on its layout, and the
    // image is dropped.
    if (script.figure_json) {
        // What depends on a drawn layout (contour labels) is placed as the window's canvas would.
        if (!script.out) velorim::figure::render_image(*workspace.figure, ui::PlotUI::FIGURE_DPI);
        const std::string text = velorim::figure::json_text(velorim::figure::describe_figure(*workspace.figure)) + "\n";
        velorim::write_file_atomically(*script.figure_json, text,
                                       "Não foi possível gravar a descrição da figura em " + *script.figure_json);
        written["figure_json"] = *script.figure_json;
    }
    // Reached once all steps are done, so the saved project comes from the workspace as the last
    // step left it.
    if (script.save_project) {
        workspace._write_project(QString::fromStdString(*script.save_project));
        written["project"] = *script.save_project;
    }
    return written;
}

// The script, the project and the actions are checked first, then the workspace is opened, the
// project applied, the steps run in order and the results exported. A step that logs a failure
// returns 1 before the export, leaving no JSON on stdout.
int run_render(const velorim::cli::CliArgs& args) {
    const RenderScript script = velorim::cli::read_render_script(args);
    auto project = velorim::project::read_project(script.project);
    const QString mode = environment_of(project);
    check_actions(script, mode);
    // A data file given here replaces the one the project names.
    if (script.data && project.contains("velorim") && project["velorim"].is_object()) project["velorim"].erase("data");

    // Qt needs its application object before the first widget is created, so this has to precede
    // the window.
    ui::ensure_offscreen_application("velorim-cli");
    auto window = std::make_unique<ui::MainMenu>();
    std::vector<QString> fatal;
    // Fatal messages are kept instead of shown. If no workspace comes up, the first one becomes
    // the text of the exception.
    window->show_fatal_error = [&fatal](const QString&, const QString& text) { fatal.push_back(text); };
    if (mode == ui::SidebarUI::EXPERIMENTAL) {
        window->open_experimental();
    } else {
        window->open_theoretical();
    }
    // The cast gives null when there is no current frame or it is not a plot workspace, so one
    // test below covers every way the opening can fail.
    auto* workspace = qobject_cast<ui::PlotUI*>(window->current_frame.data());
    ui::SidebarUI* panel = workspace ? workspace->sidebar() : nullptr;
    if (!workspace || !panel) throw Error(fatal.empty() ? "Falha ao carregar o ambiente." : fatal.front().toStdString());
    MessageLog log;
    // Attached before the project is applied, so that warnings from opening it are printed too.
    log.attach(workspace->dialogs);

    // Opening goes on past its warnings (a malformed extra part, a missing data file).
    workspace->apply_project(project, QString::fromStdString(script.project));
    workspace->wait_idle();
    workspace->last_saved_file = QString::fromStdString(script.project);

    Json result = Json::object();
    bool imported = false;
    for (const RenderStep& step : script.steps) {
        if (!step.is_action()) {
            apply_setting(*panel, step);
            continue;
        }
        // The import waits for the first action and happens once. With --set A=1 --action draw
        // --set B=2 --action draw, A is set, the data imported, the figure drawn, B set and the
        // figure drawn again.
        if (!imported) {
            if (!import_data(*workspace, script, log)) return 1;
            imported = true;
        }
        // Dereferenced without a test because check_actions has already found every action name in
        // the table.
        const velorim::cli::RenderAction& action = *velorim::cli::find_render_action(step.action);
        const int errors = log.errors;
        const int warnings = log.warnings;
        action.run(*workspace, step, result);
        // An error stops the run whichever action raised it. A warning stops draw, for instance,
        // but not batch-table, which can continue with the remaining files when one cannot be
        // read. The messages are already on stderr, so nothing is thrown.
        if (log.errors > errors || (log.warnings > warnings && !action.goes_on_after_warnings)) return 1;
    }
    Json written = export_figure(*workspace, script);
    // Actions store results by key, so running integral twice leaves only the later area.
    for (const auto& [key, value] : result.items()) written[key] = value;
    velorim::cli::print_json(written);
    return 0;
}

// The option lists are, in order, names followed by one value, plain flags (none here) and names
// that take several words.
const velorim::cli::CommandRegistration registration{{
    "render",
    "abre o ambiente indicado pelo projeto e aplica o projeto ao painel; cada --set NOME=VALOR muda um "
    "controle do painel pelo nome; no ambiente experimental importa --data (colunas --x e --y); executa "
    "as ações na ordem dada, como os botões (draw, o padrão, como Ctrl+G; integral, que mostra \"area\"; "
    "deconvolve; manual-baseline com --points \"x,y;x,y\"); exporta a última figura (PNG a 300 dpi, PDF "
    "ou SVG, recortados ao desenho), sua descrição em JSON (--figure-json) e o painel como o botão "
    "Salvar (--save-project); as caixas de mensagem saem no stderr como \"Título: texto\"",
    "render PROJETO.vlr [--data ARQUIVO [--x C --y C]] [--set NOME=VALOR]... "
    "[--action A [--files F...] [--points \"x,y;x,y\"]]... [--out FIGURA.png|pdf|svg] "
    "[--figure-json SAIDA.json] [--save-project SAIDA.vlr]",
    &run_render,
    {{"data", "x", "y", "set", "action", "points", "out", "figure-json", "save-project"}, {}, {"files"}},
}};

}  // namespace
