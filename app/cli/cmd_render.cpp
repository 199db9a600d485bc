// velorim-cli render: a project drawn offscreen by the real panel and workspace, exported as the
// export buttons export and written back as the save button writes it.
#include "cli_common.h"
#include "figure/export.h"
#include "base/error.h"
#include "ui/menu_ui.h"
#include "ui/plot_ui.h"
#include "ui/project_file.h"
#include "ui/sidebar_ui.h"
#include "ui/theoretical_reading.h"

#include <QApplication>
#include <QFont>
#include <clocale>
#include <iostream>
#include <memory>

namespace {

using velorim::cli::Json;
using velorim::Error;

constexpr double PNG_DPI = 300.0;

// One application for the process, on the offscreen platform.
void ensure_offscreen_application() {
    if (QApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "velorim-cli";
    static char* argv[] = {name, nullptr};
    QFont::insertSubstitution("Segoe UI", "Noto Sans");
    QFont::insertSubstitution("Consolas", "Noto Sans Mono");
    new QApplication(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
}

QString environment_of(const velorim::ui::project::Json& project) {
    const auto mode = project.find("mode");
    if (mode == project.end()) return QStringLiteral("theoretical");
    if (mode->is_string() && (*mode == "theoretical" || *mode == "experimental")) {
        return QString::fromStdString(mode->get<std::string>());
    }
    throw Error("O projeto não indica um ambiente conhecido em \"mode\" (theoretical ou experimental).");
}

bool is_mosaic(const velorim::ui::SidebarUI& panel) {
    const QString expression = panel.value(QStringLiteral("expression_entry")).toString().trimmed();
    const QString type = panel.value(QStringLiteral("graph_type")).toString();
    return expression.startsWith(QStringLiteral("mosaic("), Qt::CaseInsensitive) ||
           (type.startsWith(QStringLiteral("Mosaico")) && type.contains(QChar(0x00D7)));
}

int run_render(const velorim::cli::CliArgs& args) {
    if (args.positional.size() != 1) throw velorim::cli::UsageError("informe exatamente um projeto .vlr");
    const std::string project_path = args.positional.front();
    const auto project = velorim::ui::project::read_project(project_path);
    const QString mode = environment_of(project);

    ensure_offscreen_application();
    auto window = std::make_unique<velorim::ui::MainMenu>();
    std::vector<QString> failures;
    window->show_fatal_error = [&failures](const QString&, const QString& text) { failures.push_back(text); };
    if (mode == QStringLiteral("experimental")) {
        window->open_experimental();
    } else {
        window->open_theoretical();
    }
    auto* workspace = qobject_cast<velorim::ui::PlotUI*>(window->current_frame.data());
    if (!workspace) throw Error(failures.empty() ? "Falha ao carregar o ambiente." : failures.front().toStdString());
    const auto record = [&failures](const QString& title, const QString& text) {
        failures.push_back(title + QStringLiteral(": ") + text);
    };
    workspace->dialogs.error = record;
    workspace->dialogs.warning = record;
    workspace->dialogs.info = [](const QString&, const QString&) {};

    // Opening goes on past its warnings (a malformed extra part); they are shown, not fatal.
    workspace->dialogs.warning = [](const QString& title, const QString& text) {
        std::cerr << (title + QStringLiteral(": ") + text).toStdString() << "\n";
    };
    workspace->apply_project(project, QString::fromStdString(project_path));
    workspace->dialogs.warning = record;
    workspace->last_saved_file = QString::fromStdString(project_path);
    // A single theoretical panel is drawn from its settings alone; mosaics still go through the
    // workspace, which reads their panels.
    const velorim::ui::SidebarUI* panel = window->sidebar.data();
    if (mode == QStringLiteral("theoretical") && panel && !is_mosaic(*panel)) {
        try {
            const auto what = velorim::ui::read_theoretical_figure(panel, workspace->plot_engine.parser);
            velorim::ui::draw_theoretical_on(*workspace->figure, workspace->plot_engine, what);
        } catch (...) {
            record(QStringLiteral("Erro na Plotagem"), velorim::ui::full_diagnostic(std::current_exception()));
        }
    } else {
        workspace->draw();
    }
    if (!failures.empty()) throw Error(failures.front().toStdString());

    Json written = Json::object();
    if (args.has("out")) {
        const std::string out = args.get("out");
        // The canvas was never laid out in a window; the figure keeps the size it is born with.
        workspace->figure->set_size_inches(velorim::ui::PlotUI::FIGURE_WIDTH_IN, velorim::ui::PlotUI::FIGURE_HEIGHT_IN);
        workspace->figure->set_dpi(velorim::ui::PlotUI::FIGURE_DPI);
        velorim::figure::ExportOptions options;
        options.dpi = PNG_DPI;
        options.tight = true;
        velorim::figure::save_figure(*workspace->figure, out, options);
        written["out"] = out;
    }
    if (args.has("save-project")) {
        const std::string out = args.get("save-project");
        workspace->_write_project(QString::fromStdString(out));
        written["save_project"] = out;
    }
    velorim::cli::print_json(written);
    return 0;
}

const velorim::cli::CommandRegistration registration{{
    "render",
    "abre o ambiente indicado pelo projeto, aplica o projeto ao painel, desenha como Ctrl+G e exporta "
    "a figura (PNG a 300 dpi, PDF ou SVG, recortados ao desenho); --save-project grava o painel como o "
    "botão Salvar",
    "render PROJETO.vlr [--out FIGURA.png|pdf|svg] [--save-project SAIDA.vlr]",
    &run_render,
    {{"out", "save-project"}, {}},
}};

}  // namespace
