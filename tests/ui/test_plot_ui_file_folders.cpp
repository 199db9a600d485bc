// The file dialogs open in the folder last used for their kind of file (data, project, export),
// across environments, and a save suggests a name from the figure title or the project name.
#include "test_plot_ui_support.h"

#include "ui/file_folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace velorim::ui {
namespace {

using testing::OpenEnvironment;

// Checks which name and folder the file dialogs propose, using the start paths recorded in
// save_starts and open_starts. The long test is one sequence: each successful save sets the folder
// that later dialogs of that kind must start in, so its steps cannot be reordered.
class FileDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

TEST_F(FileDialogs, SuggestedNamesComeFromTheTitleOrTheProject) {
    struct Case {
        const char* source;
        const char* expected;
    };
    // Each character unfit for a file name becomes one underscore, outer blanks and leading dots
    // are dropped, and a name left empty falls back to the second argument.
    for (const Case& c : {Case{"Onda: sin(x)/2", "Onda_ sin(x)_2"}, Case{"  Espectro Raman  ", "Espectro Raman"},
                          Case{"", "figura"}, Case{"   ", "figura"}, Case{"..oculto", "oculto"},
                          Case{"a\\b|c?d*e<f>g\"h", "a_b_c_d_e_f_g_h"}}) {
        EXPECT_EQ(suggested_file_name(QString::fromUtf8(c.source), QStringLiteral("figura")), QString::fromUtf8(c.expected))
            << c.source;
    }
    // Long titles are cut: 200 characters become 80.
    EXPECT_EQ(suggested_file_name(QString(200, QChar('x')), QStringLiteral("f")).size(), 80);
}

TEST_F(FileDialogs, EachKindOpensWhereItsLastFileWasChosen) {
    QTemporaryDir root;
    const QString exports = root.filePath("figuras"), projects = root.filePath("projetos");
    QDir().mkpath(exports);
    QDir().mkpath(projects);

    OpenEnvironment env;
    env.set_text("title_entry", "Onda: sin(x)/2");
    env.ui->draw();
    env.dialogs.save_answer = QDir(exports).filePath("primeira.png");
    env.ui->save_png();
    EXPECT_EQ(env.dialogs.save_starts.back(), "Onda_ sin(x)_2.png") << "no folder used yet";
    // PNG and PDF share the export folder, so this dialog starts where the PNG was saved, with
    // only the extension changed.
    env.ui->save_pdf();
    EXPECT_EQ(env.dialogs.save_starts.back(), QDir(exports).filePath("Onda_ sin(x)_2.pdf"));

    env.dialogs.save_answer = QDir(projects).filePath("calor.vlr");
    env.ui->save_project();
    EXPECT_EQ(env.dialogs.save_starts.back(), "Onda_ sin(x)_2.vlr") << "projects have their own folder";
    env.set_text("title_entry", "");
    // An empty answer cancels the dialogs that follow; they still record where they would have
    // started.
    env.dialogs.save_answer.clear();
    env.ui->save_png();
    EXPECT_EQ(env.dialogs.save_starts.back(), QDir(exports).filePath("calor.png")) << "named after the project";
    env.ui->save_project();
    EXPECT_EQ(env.dialogs.save_starts.back(), QDir(projects).filePath("calor.vlr"));
    env.ui->load_project();
    EXPECT_EQ(env.dialogs.open_starts.back(), projects);

    // A cancelled dialog changes nothing; the memory outlives the environment.
    env.window->back_to_home();
    testing::settle();
    env.open(QStringLiteral("experimental"));
    env.ui->import_file();
    // Data files have their own memory, still empty although exports and projects have theirs.
    EXPECT_EQ(env.dialogs.open_starts.back(), "") << "no data file chosen yet";
    env.ui->load_project();
    EXPECT_EQ(env.dialogs.open_starts.back(), projects);
    env.dialogs.save_answer.clear();
    env.ui->save_pdf();
    // Only the folder is compared, since this test sets no title in the new environment.
    EXPECT_TRUE(env.dialogs.save_starts.back().startsWith(exports + "/")) << env.dialogs.save_starts.back().toStdString();
}

}  // namespace
}  // namespace velorim::ui
