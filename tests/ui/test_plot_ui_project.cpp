// Saving the real panel to a project file and opening it again.
#include "test_plot_ui_support.h"

#include <QFile>
#include <QTemporaryDir>

namespace velorim::ui {
namespace {

using testing::OpenEnvironment;
using testing::read_all;
using testing::write_all;

// Each test runs in its own fixture object, so the temporary folder is new every time and is
// removed with its files when the test ends. The application object is made once for the whole
// suite, because widgets need it before they are built.
class ProjectIO : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(name); }
};

// Saves an untouched panel in each mode and compares the text byte by byte, so a change in key
// order, indentation or a default value fails here.
TEST_F(ProjectIO, FreshPanelsSaveExactlyTheFixtureBytes) {
    for (const char* mode : {"theoretical", "experimental"}) {
        OpenEnvironment env(mode);
        env.dialogs.save_answer = path("fresh.vlr");
        env.ui->save_project();
        EXPECT_EQ(env.ui->last_saved_file, path("fresh.vlr"));
        const QByteArray expected = read_all(QStringLiteral(VELORIM_FIXTURES_DIR "/ui/") + mode + "_defaults.vlr");
        ASSERT_FALSE(expected.isEmpty());
        // The standard keys keep the fixture's bytes; the extra key follows the last of them.
        const std::string saved = read_all(path("fresh.vlr")).toStdString();
        // The fixture's last two bytes, a line break and the closing brace, come off because the
        // saved file goes on with a comma and another key at that point. The next line confirms
        // that these really were the bytes removed.
        const std::string standard = expected.chopped(2).toStdString();
        ASSERT_TRUE(expected.endsWith("\n}"));
        EXPECT_EQ(saved.substr(0, standard.size()), standard) << mode;
        // Sixteen is the length of the expected text: comma, line break, two spaces, the nine
        // characters of the quoted key, colon, space and brace.
        EXPECT_EQ(saved.substr(standard.size(), 16), ",\n  \"velorim\": {") << mode;
        EXPECT_TRUE(saved.ends_with("\n}")) << mode;
    }
}

// Sets controls in one window, saves, and reads them back in a second window that shares nothing
// with the first but the file. The values are set away from the defaults where a lost key would
// otherwise go unnoticed.
TEST_F(ProjectIO, SaveThenOpenRestoresEveryStoredControl) {
    OpenEnvironment first;
    first.set_type("Polar");
    first.set_expression("1+cos(x); sin(3*x)");
    first.set_text("params_box", "a=2\nBOX=Olá");
    first.set_text("xmin", "0");
    first.set_text("title_entry", "Título ─ π");
    first.set_text("cmap_selector", "plasma");
    first.set_text("cross_positions", "10, 90");
    first.control<controls::Slider>("font_size_slider").set(20);
    first.control<controls::Slider>("cross_section_count").set(2);
    first.tick("dark_mode");
    first.tick("show_cross_sections");
    first.tick("show_y_labels", false);
    first.dialogs.save_answer = path("p.vlr");
    first.ui->save_project();
    // Kept in memory now, because the quick save at the end writes over the same file.
    const QByteArray first_bytes = read_all(path("p.vlr"));

    OpenEnvironment second;
    second.dialogs.open_answer = path("p.vlr");
    second.ui->load_project();
    EXPECT_TRUE(second.dialogs.errors.empty());
    EXPECT_EQ(second.ui->last_saved_file, path("p.vlr"));
    const SidebarUI& p = second.panel();
    EXPECT_EQ(p.value("graph_type"), "Polar");
    EXPECT_EQ(p.value("expression_entry"), "1+cos(x); sin(3*x)");
    // The text was set without a final line end. Reading the box for the save adds one, and
    // reading it again after opening adds another, hence two here.
    EXPECT_EQ(p.value("params_box"), "a=2\nBOX=Olá\n\n") << "each cycle adds the box's own line end";
    EXPECT_EQ(p.value("xmin"), "0");
    EXPECT_EQ(p.value("title_entry"), "Título ─ π");
    EXPECT_EQ(p.value("cmap_selector"), "plasma");
    EXPECT_EQ(p.value("cross_positions"), "10, 90");
    EXPECT_EQ(p.value("font_size_slider").toDouble(), 20.0);
    EXPECT_EQ(p.value("cross_section_count").toDouble(), 2.0);
    // The label beside the slider must follow the loaded value too, and shows it as a whole
    // number.
    EXPECT_EQ(second.control<controls::Slider>("cross_section_count").value_label()->text(), "2");
    EXPECT_EQ(p.value("dark_mode"), 1);
    EXPECT_EQ(p.value("show_cross_sections"), 1);
    EXPECT_EQ(p.value("show_y_labels"), 0);
    EXPECT_TRUE(second.axes().empty()) << "opening draws nothing";

    // Saving what was opened gives the same file but for the parameter box's extra line end.
    second.ui->quick_save();
    QByteArray expected = first_bytes;
    // The file stores the accented letter and the line break as JSON escapes, so the search text
    // holds literal backslashes. No save dialog answer was given: quick save reuses the path that
    // opening recorded.
    expected.replace("BOX=Ol\\u00e1\\n", "BOX=Ol\\u00e1\\n\\n");
    // If the search text were not found, the replacement would change nothing and the comparison
    // below would lose its meaning; this check rules that out.
    EXPECT_NE(expected, first_bytes);
    EXPECT_EQ(read_all(path("p.vlr")).toStdString(), expected.toStdString());
}

// Opens a hand-written file whose values have unexpected types. Some controls are moved off their
// defaults first, to tell a key that resets its control from one that leaves it alone.
TEST_F(ProjectIO, LenientValuesMissingKeysAndWrongTypes) {
    OpenEnvironment env;
    env.set_text("title_entry", "antes");
    env.tick("dark_mode");
    env.control<controls::Slider>("font_size_slider").set(22);
    env.control<controls::Slider>("resolution_slider").set(300);
    write_all(path("hand.vlr"),
              R"({"show_grid": true, "box_style": "sim", "overlay_mode": [], "resolution": "alta",
                  "linewidth": 3, "xmax": 25, "cmap": 1.5, "expression": null, "desconhecida": {"a": 1},
                  "show_x_labels": 0.0})");
    env.dialogs.open_answer = path("hand.vlr");
    env.ui->load_project();
    ASSERT_TRUE(env.dialogs.errors.empty());
    const SidebarUI& p = env.panel();
    EXPECT_EQ(p.value("title_entry"), "") << "missing text key empties";
    EXPECT_EQ(p.value("dark_mode"), 0) << "missing check key unticks";
    EXPECT_EQ(p.value("font_size_slider").toDouble(), 22.0) << "missing slider key keeps";
    EXPECT_EQ(p.value("resolution_slider").toDouble(), 300.0) << "a text is refused by a slider";
    EXPECT_EQ(p.value("linewidth_slider").toDouble(), 3.0);
    EXPECT_EQ(p.value("show_grid"), 1);
    // Check boxes take any value by its truth: a non-empty text ticks, while an empty list and 0.0
    // untick.
    EXPECT_EQ(p.value("box_style"), 1);
    EXPECT_EQ(p.value("overlay_mode"), 0);
    EXPECT_EQ(p.value("show_x_labels"), 0);
    EXPECT_EQ(p.value("xmax"), "25");
    EXPECT_EQ(p.value("cmap_selector"), "1.5");
    // Text controls take other values in written form, so 25, 1.5 and null become their own text.
    // The unknown key in the file is passed over without an error.
    EXPECT_EQ(p.value("expression_entry"), "null");
    EXPECT_EQ(p.value("graph_type"), "");
    // The missing key empties the box, and what remains is the line end it always reports.
    EXPECT_EQ(p.value("params_box"), "\n");
}

TEST_F(ProjectIO, UnreadableFilesShowErrorAndChangeNothing) {
    OpenEnvironment env;
    env.set_text("title_entry", "fica");
    write_all(path("empty.vlr"), "");
    write_all(path("broken.vlr"), "{\"title\": ");
    write_all(path("list.vlr"), "[{\"title\": \"x\"}]");
    // Four ways to fail: no content, cut-off JSON, a list where an object is needed, and a file
    // that does not exist.
    for (const char* name : {"empty.vlr", "broken.vlr", "list.vlr", "absent.vlr"}) {
        env.dialogs.errors.clear();
        env.dialogs.open_answer = path(name);
        env.ui->load_project();
        ASSERT_EQ(env.dialogs.errors.size(), 1u) << name;
        EXPECT_EQ(env.dialogs.errors[0].title, "Erro");
        EXPECT_FALSE(env.dialogs.errors[0].text.isEmpty());
        EXPECT_EQ(env.panel().value("title_entry"), "fica") << name;
        EXPECT_TRUE(env.ui->last_saved_file.isEmpty()) << name;
    }
    // An empty answer stands for a cancelled dialog. The count stays at one because the last turn
    // of the loop left its error in the log.
    env.dialogs.open_answer.clear();
    env.ui->load_project();
    EXPECT_EQ(env.dialogs.errors.size(), 1u) << "cancelling shows nothing";
}

// The text expectations show that opening clears the type and expression instead of leaving the
// fresh panel's defaults, while the shared title still carries over.
TEST_F(ProjectIO, ExperimentalProjectOpenedInTheoreticalEmptiesTypeAndExpression) {
    {
        OpenEnvironment exp("experimental");
        exp.set_text("title_entry", "medida");
        exp.dialogs.save_answer = path("e.vlr");
        exp.ui->save_project();
    }
    OpenEnvironment theo;
    theo.dialogs.open_answer = path("e.vlr");
    theo.ui->load_project();
    EXPECT_EQ(theo.panel().value("graph_type"), "");
    EXPECT_EQ(theo.panel().value("expression_entry"), "");
    EXPECT_EQ(theo.panel().value("title_entry"), "medida");
    EXPECT_EQ(theo.panel().value("show_cross_sections"), 0);
}

TEST_F(ProjectIO, AFailedSaveIsReportedAndKeepsThePath) {
    OpenEnvironment env;
    // The parent folders are never created, so the file cannot be opened for writing.
    env.dialogs.save_answer = path("missing/dir/p.vlr");
    env.ui->save_project();
    ASSERT_EQ(env.dialogs.errors.size(), 1u);
    EXPECT_EQ(env.dialogs.errors[0].title, "Erro");
    // The chosen path is remembered even though nothing was written.
    EXPECT_EQ(env.ui->last_saved_file, path("missing/dir/p.vlr"));
}

}  // namespace
}  // namespace velorim::ui
