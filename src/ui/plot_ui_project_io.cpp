// Export of the figure (PNG at 300 dpi, vector PDF, both cropped to the drawing) and the project
// file: the panel written to and restored from a .vlr file.
#include "figure/description/figure_description.h"
#include "figure/description/labelled_lines_csv.h"
#include "figure/export.h"
#include "base/atomic_file.h"
#include "base/error.h"
#include "ui/menu_ui.h"
#include "ui/plot_ui.h"
#include "ui/project_extras.h"
#include "ui/project_values.h"
#include "ui/sidebar_ui.h"

#include <QDir>
#include <QFileInfo>

namespace velorim::ui {

namespace {

constexpr double PNG_DPI = 300.0;
const QString PROJECT_FILTER = QStringLiteral("Projeto Velorim (*.vlr)");

}  // namespace

// Returned by reference so that `remember` changes the list itself: the one shared through
// `app_parent`, or this workspace's own when it has no parent.
FileFolders& PlotUI::file_folders() { return app_parent ? app_parent->file_folders : own_folders_; }

// Asks where to save, starting in the folder kept for this kind of file. Callers must test the
// result for empty, which they take as a cancelled dialog.
QString PlotUI::ask_save_path(FileKind kind, const QString& title, const QString& suffix, const QString& filters) {
    const QString project_name = QFileInfo(last_saved_file).completeBaseName();
    const QString figure_title = sidebar() ? sidebar()->value(QStringLiteral("title_entry")).toString() : QString();
    // A project prefers the name of its last file and then the figure title; an export prefers the
    // title and then the project. With "ensaio.vlr" open and the title "Curva", a project starts
    // from "ensaio" and a PNG from "Curva".
    const QString name = kind == FileKind::project
                             ? suggested_file_name(project_name.isEmpty() ? figure_title : project_name, QStringLiteral("projeto"))
                             : suggested_file_name(figure_title.trimmed().isEmpty() ? project_name : figure_title,
                                                   QStringLiteral("figura"));
    const QString path =
        dialogs.save_file(title, suffix, filters, file_folders().start_for(kind, name + QChar('.') + suffix));
    file_folders().remember(kind, path);
    return path;
}

QString PlotUI::ask_open_path(FileKind kind, const QString& title, const QString& filters) {
    const QString path = dialogs.open_file(title, filters, file_folders().start_for(kind));
    file_folders().remember(kind, path);
    return path;
}

// A failed write is reported instead of escaping the button's action.
void PlotUI::guarded_write(const std::function<void()>& write) {
    // An exception skips the rest of `write`, so callers place their saved marks and success
    // message after the writing call. A failed save then still counts as unsaved work.
    try {
        write();
    } catch (const std::exception& e) {
        dialogs.error(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
}

void PlotUI::save_png() {
    const QString path = ask_save_path(FileKind::exported, QStringLiteral("Exportar PNG"), QStringLiteral("png"),
                                           QStringLiteral("PNG (*.png);;Todos (*.*)"));
    if (path.isEmpty()) return;
    figure::ExportOptions options;
    options.dpi = PNG_DPI;
    options.tight = true;
    guarded_write([&] {
        figure::save_figure(*figure, path.toStdString(), options);
        // Only the figure is marked: an image does not hold the panel, so changed settings still
        // count as unsaved.
        mark_figure_saved();
        dialogs.info(QStringLiteral("PNG exportado"), path);
    });
}

void PlotUI::save_pdf() {
    const QString path = ask_save_path(FileKind::exported, QStringLiteral("Exportar PDF"), QStringLiteral("pdf"),
                                           QStringLiteral("PDF (*.pdf);;Todos (*.*)"));
    if (path.isEmpty()) return;
    figure::ExportOptions options;
    options.tight = true;
    guarded_write([&] {
        figure::save_figure(*figure, path.toStdString(), options);
        mark_figure_saved();
        dialogs.info(QStringLiteral("PDF exportado"), path);
    });
}

void PlotUI::save_figure_data() {
    if (figure->axes().empty()) {
        dialogs.warning(QStringLiteral("Aviso"), QStringLiteral("Não há gráfico para exportar."));
        return;
    }
    const QString path = ask_save_path(FileKind::exported, QStringLiteral("Exportar dados do gráfico"), QStringLiteral("csv"),
                                           QStringLiteral("CSV (*.csv);;JSON (*.json);;Todos (*.*)"));
    if (path.isEmpty()) return;
    // The path's ending decides the format, not the filter picked in the dialog: "dados.JSON"
    // gives JSON, and any other ending gives CSV.
    const bool as_json = path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive);
    guarded_write([&] {
        const std::string text = as_json ? figure::json_text(figure::describe_figure(*figure)) + "\n"
                                         : figure::labelled_lines_csv(*figure);
        write_file_atomically(path.toStdString(), text,
                              "Não foi possível exportar os dados do gráfico em " + path.toStdString());
        dialogs.info(QStringLiteral("Dados exportados"), path);
    });
}

void PlotUI::save_project() {
    const QString path = ask_save_path(FileKind::project, QStringLiteral("Salvar Projeto"), QStringLiteral("vlr"), PROJECT_FILTER);
    if (path.isEmpty()) return;
    // Set before writing because `mark_panel_saved` builds its snapshot from `last_saved_file`.
    // With the old path, the data file's relative path could differ from the one just written and
    // the panel would seem changed at once.
    last_saved_file = path;
    guarded_write([&] { _write_project(path); });
}

void PlotUI::quick_save() {
    if (last_saved_file.isEmpty()) {
        save_project();
        return;
    }
    guarded_write([&] { _write_project(last_saved_file); });
}

// `path` must equal `last_saved_file`, as both callers ensure, since the snapshot taken afterwards
// uses that member. The marks come last so that a throwing write leaves them as they were.
void PlotUI::_write_project(const QString& path) {
    const project::Json out = project_object(path);
    project::write_atomically(path.toStdString(), project::project_text(out));
    mark_panel_saved();
    mark_figure_saved();
}

// The whole project text serves as the snapshot, so whatever the file would store also counts as a
// change, without a separate list of fields to keep in step.
std::string PlotUI::panel_snapshot() { return project::project_text(project_object(last_saved_file)); }

void PlotUI::mark_panel_saved() { saved_panel_ = panel_snapshot(); }

void PlotUI::mark_figure_saved() { saved_figure_revision_ = figure->revision(); }

bool PlotUI::has_unsaved_work() {
    // A figure without axes does not count as changed, whatever its revision. When the figure has
    // changed, the costlier panel snapshot is not built at all.
    const bool figure_changed = !figure->axes().empty() && figure->revision() != saved_figure_revision_;
    return figure_changed || panel_snapshot() != saved_panel_;
}

// Every standard key gets an entry, even when its control is absent, in which case `absent_value`
// fills it. The mode comes from the workspace, not from a control. The extra parts are added after
// the standard keys.
project::Json PlotUI::project_object(const QString& path) {
    const SidebarUI* s = sidebar();
    project::Json out = project::Json::object();
    for (const project::ProjectKey& key : project::PROJECT_KEYS) {
        const std::string name(key.key);
        if (key.kind == project::KeyKind::Mode) {
            out[name] = mode.toStdString();
            continue;
        }
        const QVariant v = s ? s->value(QString::fromLatin1(key.control.data(), key.control.size())) : QVariant();
        out[name] = v.isValid() ? project::to_json(v) : project::absent_value(key);
    }
    project::add_extras(out, project_parts(path));
    return out;
}

void PlotUI::apply_project(const project::Json& data, const QString& project_path) {
    SidebarUI* s = sidebar();
    if (!s) return;
    // Controls are set in the sequence of `LOAD_ORDER`, not in that of the file. The result of
    // `find_key` is used directly, so each name in that list must be a known key.
    for (std::string_view key_name : project::LOAD_ORDER) {
        const project::ProjectKey* key = project::find_key(key_name);
        const QString control = QString::fromLatin1(key->control.data(), key->control.size());
        if (!s->control(control)) continue;
        const auto found = data.find(std::string(key_name));
        // A key missing from the file reads as an empty string: a check is cleared, a number keeps
        // its present value, and other kinds receive the text form of "".
        const project::Json value = found == data.end() ? project::Json("") : *found;
        switch (key->kind) {
            case project::KeyKind::Check:
                s->set_value(control, found != data.end() && project::truthy(value));
                break;
            case project::KeyKind::Number:
                // A number stored as text, such as "3", is not converted; the control keeps its
                // value.
                if (value.is_number()) s->set_value(control, value.get<double>());
                break;
            default:
                s->set_value(control, project::to_qstring(project::text_form(value)));
                break;
        }
    }
    // A project without a saved view shows linear axes.
    toolbar->set_scales(figure::Scale::Linear, figure::Scale::Linear);
    // Must follow the reset above, because the view part starts from the toolbar's scales and
    // replaces only those the file names. Malformed parts bring a warning, while the standard keys
    // already applied stay.
    const std::string malformed = project::apply_extras(data, project_parts(project_path));
    if (!malformed.empty()) dialogs.warning(QStringLiteral("Aviso"), project::to_qstring(malformed));
}

// Returns the error text, or nothing on success. Reading comes first, so an unreadable file
// changes neither the panel nor `last_saved_file`.
std::optional<QString> PlotUI::_load_project_file(const QString& path) {
    project::Json data;
    try {
        data = project::read_project(path.toStdString());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    // Needed before `mark_panel_saved`, whose snapshot writes the data file relative to this path.
    last_saved_file = path;
    apply_project(data, path);
    mark_panel_saved();
    return std::nullopt;
}

void PlotUI::load_project() {
    const QString path = ask_open_path(FileKind::project, QStringLiteral("Abrir Projeto"), PROJECT_FILTER);
    if (path.isEmpty()) return;
    if (const auto failure = _load_project_file(path)) dialogs.error(QStringLiteral("Erro"), *failure);
}

}  // namespace velorim::ui
