// The parts of the project file beyond the standard keys, each written from and applied to the
// workspace by one function.
#include "base/error.h"
#include "ui/plot_ui.h"
#include "ui/project_values.h"
#include "ui/sidebar_ui.h"

#include <QSet>

namespace velorim::ui {

namespace {

// Controls saved elsewhere: the standard keys' own, and the column selectors, which only make
// sense once their data file is imported.
const QSet<QString>& controls_saved_elsewhere() {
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
    Q_UNUSED(project_path);
    return {_controls_part(), _annotations_part()};
}

project::ExtraPart PlotUI::_controls_part() {
    const auto write = [this] {
        const SidebarUI* s = sidebar();
        if (!s) return project::Json();
        project::Json controls = project::Json::object();
        for (const QString& name : s->value_names()) {
            if (controls_saved_elsewhere().contains(name)) continue;
            QVariant value = s->value(name);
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

}  // namespace velorim::ui
