// Every panel control beyond the standard project keys survives saving and reopening.
#include "test_plot_ui_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <set>

namespace velorim::ui {
namespace {

using testing::read_all;
using testing::write_all;

using testing::OpenEnvironment;

// Controls the standard keys hold, and the column selectors that follow their data file.
bool saved_elsewhere(const QString& name) {
    // Built once, on the first call. Any name left out of this set is put through the round trip
    // below, so a control newly added to the panel is tested without editing this file, while a
    // name added here drops out of that test.
    static const std::set<QString> names{
        "graph_type", "expression_entry", "params_box", "xmin", "xmax", "ymin", "ymax", "title_entry",
        "xlabel_entry", "ylabel_entry", "zlabel_entry", "cmap_selector", "font_size_slider", "linewidth_slider",
        "alpha_slider", "alpha_floor_slider", "azim_slider", "elev_slider", "resolution_slider", "dark_mode",
        "show_grid", "box_style", "overlay_mode", "fix_axis_window", "show_x_labels", "show_y_labels",
        "show_z_labels", "norm_type", "fit_type", "apply_smooth", "smooth_window", "show_cross_sections",
        "cross_section_count", "cross_positions", "axis_3d_style", "curve_colors_entry", "exp_line_style",
        "exp_marker", "exp_marker_size", "exp_color_entry", "col_x_selector", "col_y_selector"};
    return names.count(name) > 0;
}

// Moves one control away from where a fresh panel has it; returns the value it then reports.
QVariant change(OpenEnvironment& env, const QString& name) {
    SidebarUI& p = env.panel();
    // The control's kind is found by asking for each type in turn, relying on a null result when
    // the name belongs to another type.
    if (auto* check = p.control<controls::CheckBox>(name)) {
        check->set(!check->isChecked());
    } else if (auto* slider = p.control<controls::Slider>(name)) {
        // Two targets are needed so that the slider moves wherever it starts: one already at the
        // first grid value goes to the second, and every other goes to the first.
        slider->set(slider->get() == slider->grid_value(1) ? slider->grid_value(2) : slider->grid_value(1));
    } else if (auto* combo = p.control<controls::ComboBox>(name)) {
        const QStringList choices = combo->choices();
        // Takes the first choice that differs from the current one. With no such choice, as in an
        // empty list, a typed text is used instead.
        const auto other = std::find_if(choices.begin(), choices.end(), [&](const QString& c) { return c != combo->get(); });
        combo->set(other != choices.end() ? *other : QStringLiteral("digitado à mão"));
    } else if (auto* entry = p.control<controls::Entry>(name)) {
        // The name is part of the text, so two entries whose values were swapped on opening would
        // not compare equal.
        entry->set(QStringLiteral("7.25 ─ ") + name);
    } else if (auto* box = p.control<controls::TextBox>(name)) {
        box->set(QStringLiteral("primeira linha π\nsegunda ") + name);
    }
    // Read back from the panel instead of returning what was set, since a control may report its
    // value in another form, as a text box does with its line end.
    return p.value(name);
}

// Gives each test its own temporary folder, so the project files of one test are not seen by
// another.
class ProjectControls : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(name); }
};

// Changes every control outside the standard keys, saves, opens the file in a fresh window of the
// same mode and compares each value with the one recorded after the change. Both modes are run,
// since their panels hold different controls.
TEST_F(ProjectControls, SaveThenOpenRestoresEveryOtherControl) {
    // Controls a user expects back; the rest of the panel comes along by the same route.
    const std::map<QString, std::vector<QString>> expected_present{
        {"theoretical",
         {"polar_degrees", "show_floor_map", "show_derivative_theo", "show_legend", "legend_position",
          "legend_frame_cb", "legend_shadow_cb", "legend_fontsize_slider", "mosaic_rows", "mosaic_cols",
          "mosaic_expressions", "mosaic_titles", "mosaic_params", "mosaic_share_x", "mosaic_share_y"}},
        {"experimental",
         {"apply_limits_exp", "legend_label", "apply_baseline", "baseline_method", "baseline_lambda",
          "show_derivative", "show_integral", "show_residuals", "raman_n_peaks", "raman_peak_type", "tl_col_x", "tl_show_std",
          "tl_n_cycles", "tl_intra_normalize", "batch_col_x", "batch_avg_cycles", "batch_n_cycles", "batch_square",
          "batch_calib_key", "batch_calib_scale", "batch_calib_cats", "batch_normalize", "batch_offset"}},
    };
    for (const auto& [mode, names] : expected_present) {
        OpenEnvironment first(mode);
        std::map<QString, QVariant> set;
        for (const QString& name : first.panel().value_names()) {
            if (!saved_elsewhere(name)) set[name] = change(first, name);
        }
        // The loop above silently skips names that the panel lacks or that count as saved
        // elsewhere. This check makes such a loss visible for the controls listed by hand.
        for (const QString& name : names) EXPECT_TRUE(set.count(name)) << mode.toStdString() << " " << name.toStdString();
        first.dialogs.save_answer = path("c.vlr");
        first.ui->save_project();
        // Read before the second window's quick save overwrites the file.
        const QByteArray saved = read_all(path("c.vlr"));

        OpenEnvironment second(mode);
        second.dialogs.open_answer = path("c.vlr");
        second.ui->load_project();
        EXPECT_TRUE(second.dialogs.errors.empty());
        EXPECT_TRUE(second.dialogs.warnings.empty());
        for (const auto& [name, value] : set) {
            EXPECT_EQ(second.panel().value(name), value) << mode.toStdString() << " " << name.toStdString();
        }
        second.ui->quick_save();
        // Only the extra key is compared. The whole file would differ in theoretical mode, where
        // the parameter box gains a line end with each cycle.
        const auto extras = [](const QByteArray& bytes) { return project::parse_project(bytes.toStdString()).at("velorim"); };
        EXPECT_EQ(extras(read_all(path("c.vlr"))), extras(saved)) << "a second cycle changes nothing";
    }
}

// Feeds project files whose extra part ranges from absent to wrongly shaped, and checks the
// warning, the legend box and the title for each.
TEST_F(ProjectControls, AMalformedPartWarnsOnceAndTheRestApplies) {
    struct Case {
        const char* file;
        bool warns;
        QVariant legend;  // show_legend after opening
    };
    // Unknown names and unsuitable values inside a proper controls object pass without a warning.
    // A warning comes only when a container has the wrong shape: a list for the controls, or a
    // text for the whole part.
    const std::vector<Case> cases{
        {R"({"title": "ok"})", false, 1},
        {R"({"title": "ok", "velorim": {"controls": {"show_legend": 0, "nao_existe": 3}}})", false, 0},
        {R"({"title": "ok", "velorim": {"controls": {"show_legend": "sim", "polar_degrees": [1]}}})", false, 1},
        {R"({"title": "ok", "velorim": {"controls": [["show_legend", 0]]}})", true, 1},
        {R"({"title": "ok", "velorim": "controls"})", true, 1},
    };
    for (const Case& c : cases) {
        OpenEnvironment env;
        // The cases depend on this start value: a 1 after opening means the box was left ticked,
        // and only the second case brings it to 0.
        ASSERT_EQ(env.panel().value("show_legend"), 1) << "a fresh panel shows the legend";
        write_all(path("m.vlr"), c.file);
        env.dialogs.open_answer = path("m.vlr");
        env.ui->load_project();
        EXPECT_TRUE(env.dialogs.errors.empty()) << c.file;
        ASSERT_EQ(env.dialogs.warnings.size(), c.warns ? 1u : 0u) << c.file;
        if (c.warns) {
            EXPECT_EQ(env.dialogs.warnings[0].title, "Aviso");
        }
        // The title travels under a standard key, so it must arrive even when the extra part draws
        // a warning.
        EXPECT_EQ(env.panel().value("title_entry"), "ok") << c.file;
        EXPECT_EQ(env.panel().value("show_legend"), c.legend) << c.file;
    }
}

}  // namespace
}  // namespace velorim::ui
