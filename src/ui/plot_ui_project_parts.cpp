// The parts of the project file beyond the standard keys, each written from and applied to the
// workspace by one function.
#include "base/error.h"
#include "ui/plot_ui.h"
#include "ui/project_values.h"
#include "ui/sidebar_ui.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace velorim::ui {

namespace {

// Controls saved elsewhere: the standard keys' own, and the column selectors, which only make
// sense once their data file is imported.
const QSet<QString>& controls_saved_elsewhere() {
    // Built once, on the first call. Both writing and applying consult it, so a standard control's
    // name found under "controls" in a file cannot override the value of its own key.
    static const QSet<QString> names = [] {
        QSet<QString> set{QStringLiteral("col_x_selector"), QStringLiteral("col_y_selector")};
        for (const project::ProjectKey& key : project::PROJECT_KEYS) {
            if (!key.control.empty()) set.insert(QString::fromLatin1(key.control.data(), key.control.size()));
        }
        return set;
    }();
    return names;
}

}  // namespace

std::vector<project::ExtraPart> PlotUI::project_parts(const QString& project_path) {
    // Each part holds functions that capture `this`, so the list must not outlive the workspace.
    // The callers here build it afresh and use it at once.
    return {_controls_part(), _data_part(project_path), _annotations_part(), _view_part()};
}

project::ExtraPart PlotUI::_view_part() {
    const auto write = [this] {
        return project::Json{{"xscale", figure::scale_name(toolbar->requested_xscale())},
                             {"yscale", figure::scale_name(toolbar->requested_yscale())}};
    };
    const auto apply = [this](const project::Json& view) {
        if (!view.is_object()) throw Error("esperava um objeto JSON com \"xscale\" e \"yscale\".");
        // Starts from the present scales, so a missing name leaves its axis alone: after the
        // linear reset in `apply_project`, {"xscale": "log"} gives a log x and a linear y.
        figure::Scale scales[2] = {toolbar->requested_xscale(), toolbar->requested_yscale()};
        const char* names[2] = {"xscale", "yscale"};
        for (int i = 0; i < 2; ++i) {
            const auto found = view.find(names[i]);
            if (found == view.end()) continue;
            // A value that is not a string ends in the same error as an unknown scale name.
            const auto scale = found->is_string() ? figure::scale_from_name(found->get<std::string>()) : std::nullopt;
            if (!scale) throw Error("\"" + std::string(names[i]) + "\" deve ser \"linear\" ou \"log\".");
            scales[i] = *scale;
        }
        // Reached only when both names have passed, so a bad "yscale" does not leave a new x scale
        // behind.
        toolbar->set_scales(scales[0], scales[1]);
    };
    return {"view", write, apply};
}

project::ExtraPart PlotUI::_controls_part() {
    const auto write = [this] {
        const SidebarUI* s = sidebar();
        if (!s) return project::Json();
        project::Json controls = project::Json::object();
        for (const QString& name : s->value_names()) {
            if (controls_saved_elsewhere().contains(name)) continue;
            QVariant value = s->value(name);
            // A control without a valid value is left out of the object, and applying the file
            // later does not touch it.
            if (!value.isValid()) continue;
            // A text box reports its text with one line end added; the file keeps the text
            // itself, so saving and reopening leaves it as it was.
            if (s->control<controls::TextBox>(name)) value = s->control<controls::TextBox>(name)->get().chopped(1);
            controls[name.toStdString()] = project::to_json(value);
        }
        return controls;
    };
    const auto apply = [this](const project::Json& controls) {
        if (!controls.is_object()) throw Error("esperava um objeto JSON de controles.");
        SidebarUI* s = sidebar();
        if (!s) return;
        for (const auto& [name, value] : controls.items()) {
            const QString control = project::to_qstring(name);
            if (controls_saved_elsewhere().contains(control)) continue;
            // A value the control refuses leaves it as it was, as for the standard keys.
            const QVariant offered = project::to_variant(value);
            if (offered.isValid()) s->set_value(control, offered);
        }
    };
    return {"controls", write, apply};
}

project::ExtraPart PlotUI::_data_part(const QString& project_path) {
    // Worked out when the part is built and copied into both functions, so writing and applying
    // measure relative paths from the same project folder.
    const QDir folder = QFileInfo(project_path).absoluteDir();
    const auto write = [this, folder] {
        // Only an experimental workspace with an imported file has data to record; otherwise the
        // part is a null JSON.
        if (mode != SidebarUI::EXPERIMENTAL || _exp_file.isEmpty()) return project::Json();
        const QString absolute = QFileInfo(_exp_file).absoluteFilePath();
        const SidebarUI* s = sidebar();
        project::Json data = project::Json::object();
        // With the project in /p/a and the data at /p/dados/x.csv this stores "../dados/x.csv".
        // The pair can then move together, while "absolute" serves when only the project has
        // moved.
        data["file"] = folder.relativeFilePath(absolute).toStdString();
        data["absolute"] = absolute.toStdString();
        if (s) {
            data["x"] = s->value(QStringLiteral("col_x_selector")).toString().toStdString();
            data["y"] = s->value(QStringLiteral("col_y_selector")).toString().toStdString();
        }
        return data;
    };
    const auto apply = [this, folder](const project::Json& data) {
        // Checked before the mode, so a malformed part is an error even where the data would not
        // be imported. The order of the tests means "file" is looked up only in an object that has
        // it.
        if (!data.is_object() || !data.contains("file") || !data["file"].is_string()) {
            throw Error("esperava um objeto com \"file\", o caminho do arquivo de dados.");
        }
        if (mode != SidebarUI::EXPERIMENTAL) return;
        // Beside the project first (both moved together), then where it was when saved.
        const QString named = project::to_qstring(data["file"].get<std::string>());
        // The stored name may itself be absolute, since Qt gives no relative path between two
        // Windows drives. It is then used as it stands, not joined to the folder.
        QStringList candidates{QFileInfo(named).isAbsolute() ? named : folder.filePath(named)};
        if (data.contains("absolute") && data["absolute"].is_string()) {
            candidates << project::to_qstring(data["absolute"].get<std::string>());
        }
        // The first candidate that exists wins, and `isFile` passes over a folder of the same
        // name.
        const auto found = std::find_if(candidates.begin(), candidates.end(),
                                        [](const QString& path) { return QFileInfo(path).isFile(); });
        if (found == candidates.end()) {
            // A warning and not an exception: the settings remain usable without the data. The
            // path shown is the last one tried, which is the absolute one when the project has it.
            dialogs.warning(QStringLiteral("Aviso"),
                            QStringLiteral("O arquivo de dados do projeto não foi encontrado:\n%1\n"
                                           "As configurações foram carregadas; importe o arquivo para desenhar.")
                                .arg(candidates.back()));
            return;
        }
        const auto column = [&data](const char* key) {
            // A missing or non-string column gives an empty name, which the callback below takes
            // as "leave the selector alone".
            return data.contains(key) && data[key].is_string() ? project::to_qstring(data[key].get<std::string>()) : QString();
        };
        const QString x = column("x");
        const QString y = column("y");
        // The columns are chosen in the callback because the selectors only make sense once the
        // file is imported. `x` and `y` are copied, so it does not depend on `data`, and the
        // sidebar is fetched again in case there is none by then.
        import_path(*found, [this, x, y] {
            SidebarUI* s = sidebar();
            if (!s) return;
            if (!x.isEmpty()) s->set_value(QStringLiteral("col_x_selector"), x);
            if (!y.isEmpty()) s->set_value(QStringLiteral("col_y_selector"), y);
        });
    };
    return {"data", write, apply};
}

}  // namespace velorim::ui
