// Experimental projects: the curve settings, the data file and its columns come back on opening.
#include "test_experimental_support.h"

#include <QDir>
#include <QFile>

namespace velorim::ui {
namespace {

using testing::ExperimentalEnv;

// No folder is kept here, because each environment brings its own temporary one.
class ProjectData : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

// Three columns, so that the chosen pair is not the pair an import picks by itself.
const std::string THREE_COLUMNS = "1 10 100\n2 20 400\n3 30 900\n";

// Imports a file, changes the columns and curve settings, saves, and expects a second window to
// load the same data and draw it from the chosen columns.
TEST_F(ProjectData, SaveThenOpenRestoresTheCurveSettingsTheFileAndItsColumns) {
    ExperimentalEnv first;
    const QString data = first.write("medida.txt", THREE_COLUMNS);
    // The import comes before the column choices, because the selectors follow the data file.
    first.import(data);
    first.set("col_x_selector", "Canal 2");
    first.set("col_y_selector", "Canal 3");
    first.set("norm_type", "Pico");
    first.set("fit_type", "Linear");
    first.set("exp_line_style", "Tracejada  ─ ─ ─");
    first.set("exp_marker", "Círculo  ●");
    first.set("exp_color_entry", "#2980b9");
    first.tick("apply_smooth");
    first.control<controls::Slider>("smooth_window").set(15);
    first.control<controls::Slider>("exp_marker_size").set(9);
    const QString project = first.dir.filePath("projeto.vlr");
    first.dialogs.save_answer = project;
    first.ui->save_project();
    ASSERT_TRUE(first.dialogs.errors.empty());

    ExperimentalEnv second;
    second.dialogs.open_answer = project;
    second.ui->load_project();
    // Reading the data goes on after the load call returns. Without this wait, the file path and
    // the columns could be checked before they are set.
    second.ui->wait_idle();
    EXPECT_TRUE(second.dialogs.warnings.empty());
    EXPECT_EQ(second.ui->_exp_file, data);
    const SidebarUI& p = second.panel();
    EXPECT_EQ(p.value("col_x_selector"), "Canal 2");
    EXPECT_EQ(p.value("col_y_selector"), "Canal 3");
    EXPECT_EQ(p.value("norm_type"), "Pico");
    EXPECT_EQ(p.value("fit_type"), "Linear");
    EXPECT_EQ(p.value("exp_line_style"), "Tracejada  ─ ─ ─");
    EXPECT_EQ(p.value("exp_marker"), "Círculo  ●");
    EXPECT_EQ(p.value("exp_color_entry"), "#2980b9");
    EXPECT_EQ(p.value("apply_smooth"), 1);
    EXPECT_EQ(p.value("smooth_window").toDouble(), 15.0);
    EXPECT_EQ(p.value("exp_marker_size").toDouble(), 9.0);
    // Drawn as before saving: x from the second column, y from the third.
    second.draw();
    ASSERT_FALSE(second.lines().empty());
    // These are the values of the second column; a curve still using the first would give 1, 2, 3.
    EXPECT_EQ(second.lines().front()->xdata(), (std::vector<double>{10, 20, 30}));
}

// Covers two outcomes for a project moved away from its original folder: the data file lies next
// to it and is used, or it is nowhere and is named in a warning.
TEST_F(ProjectData, TheFileIsFoundBesideAMovedProjectOrNamedWhenMissing) {
    QTemporaryDir moved;
    QString project;
    {
        // The environment lives in an inner block so that its temporary folder disappears at the
        // end, leaving the data's original location empty before the copy is opened.
        ExperimentalEnv first;
        first.import(first.write("medida.txt", THREE_COLUMNS));
        first.set("title_entry", "Amostra");
        project = first.dir.filePath("projeto.vlr");
        first.dialogs.save_answer = project;
        first.ui->save_project();
        // The project and its data travel together to another folder.
        ASSERT_TRUE(QFile::copy(project, moved.filePath("projeto.vlr")));
        ASSERT_TRUE(QFile::copy(first.dir.filePath("medida.txt"), moved.filePath("medida.txt")));
    }  // the original folder is gone now

    ExperimentalEnv beside;
    beside.dialogs.open_answer = moved.filePath("projeto.vlr");
    beside.ui->load_project();
    beside.ui->wait_idle();
    EXPECT_TRUE(beside.dialogs.warnings.empty());
    // The path must be the one beside the moved project, not the one in use when it was saved.
    EXPECT_EQ(beside.ui->_exp_file, moved.filePath("medida.txt"));

    // With this copy removed too, neither the original place nor the project's own folder holds
    // the data.
    ASSERT_TRUE(QFile::remove(moved.filePath("medida.txt")));
    ExperimentalEnv missing;
    missing.dialogs.open_answer = moved.filePath("projeto.vlr");
    missing.ui->load_project();
    missing.ui->wait_idle();
    EXPECT_TRUE(missing.dialogs.errors.empty());
    ASSERT_EQ(missing.dialogs.warnings.size(), 1u);
    EXPECT_EQ(missing.dialogs.warnings[0].title, "Aviso");
    EXPECT_TRUE(missing.dialogs.warnings[0].text.contains("medida.txt")) << missing.dialogs.warnings[0].text.toStdString();
    EXPECT_EQ(missing.panel().value("title_entry"), "Amostra") << "the settings load all the same";
    // The path stays empty instead of pointing at a file that is not there.
    EXPECT_TRUE(missing.ui->_exp_file.isEmpty());
}

TEST_F(ProjectData, AProjectWithoutDataSavesNoDataPart) {
    ExperimentalEnv env;
    const QString project = env.dir.filePath("vazio.vlr");
    env.dialogs.save_answer = project;
    env.ui->save_project();
    // Reads the file directly instead of opening it in a panel, so the missing part is seen in
    // what was written. The extra key itself is still expected, as it also holds the controls.
    const auto saved = project::read_project(project.toStdString());
    EXPECT_FALSE(saved.at("velorim").contains("data"));
}

}  // namespace
}  // namespace velorim::ui
