// The main window: home screen, opening an environment's panel and returning home.
#include "test_sidebar_support.h"

#include "ui/menu_ui.h"
#include "ui/plot_ui.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velorim::ui {
namespace {

// Qt widgets can't be constructed before an application object exists, so the suite ensures one
// once, ahead of its first test. Each test then builds its own MainMenu and shares no window with
// the others.
class MainWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

// Runs the deletions that leaving a screen schedules.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Searches by object name below the current screen only, so a button is found just while its
// screen is showing. Gives null when there is no screen or no such child; callers that dereference
// the result directly rely on home being open.
QPushButton* home_button(MainMenu& window, const char* name) {
    return window.current_frame ? window.current_frame->findChild<QPushButton*>(name) : nullptr;
}

// A failed ASSERT returns from this helper, not from the calling test, so callers that go on to
// use the panel must check it themselves. Settling after the click removes widgets queued for
// deletion before the caller counts children.
void open_from_home(MainMenu& window, const char* button) {
    QPushButton* choice = home_button(window, button);
    ASSERT_NE(choice, nullptr) << button;
    QTest::mouseClick(choice, Qt::LeftButton);
    settle();
}

// Needs an open panel, because it dereferences window.sidebar to reach the button.
void back_home(MainMenu& window) {
    QTest::mouseClick(window.sidebar->control<controls::Button>("back_btn"), Qt::LeftButton);
    settle();
}

TEST_F(MainWindow, TitleSizesAndHomeScreen) {
    MainMenu window;
    EXPECT_EQ(window.windowTitle(), "Velorim v3.2 - Plataforma Científica");
    EXPECT_EQ(window.size(), QSize(1700, 950));
    EXPECT_EQ(window.minimumSize(), QSize(1400, 850));
    // 900x500 is below the minimum in both directions, so Qt raises the request to 1400x850.
    window.resize(900, 500);
    EXPECT_EQ(window.size(), QSize(1400, 850));

    ASSERT_NE(window.current_frame, nullptr);
    EXPECT_EQ(window.sidebar, nullptr);
    EXPECT_EQ(window.current_frame->findChild<QLabel*>("title")->text(), "VELORIM");
    EXPECT_EQ(window.current_frame->findChild<QLabel*>("subtitle")->text(), "Selecione o Ambiente de Trabalho");
    EXPECT_EQ(home_button(window, "theoretical_btn")->text(), "Física Teórica");
    EXPECT_EQ(home_button(window, "experimental_btn")->text(), "Física Experimental");
    EXPECT_NE(window.current_frame->findChild<QLabel*>("logo"), nullptr);
}

TEST_F(MainWindow, UnreadableIconFileLeavesOutOnlyTheLogo) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file exists and can be opened but holds plain text, so it is decoding that fails, not
    // finding the file.
    QFile icon(folder.filePath("icone.ico"));
    ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
    icon.write("not an image");
    // Closing flushes the buffered text, so the window reads the full content.
    icon.close();
    // The working directory belongs to the whole process and would leak into later tests. The
    // checks in the block below are EXPECTs, so a failed one still reaches the restore, and the
    // window is destroyed before the folder is left and removed.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    {
        MainMenu window;
        EXPECT_EQ(window.current_frame->findChild<QLabel*>("logo"), nullptr);
        EXPECT_NE(window.current_frame->findChild<QLabel*>("title"), nullptr);
        EXPECT_NE(window.current_frame->findChild<QLabel*>("subtitle"), nullptr);
        EXPECT_NE(home_button(window, "theoretical_btn"), nullptr);
        EXPECT_NE(home_button(window, "experimental_btn"), nullptr);
    }
    QDir::setCurrent(previous);
}

TEST_F(MainWindow, OpeningAnEnvironmentPlacesItsPanelInTheLeftColumn) {
    MainMenu window;
    // One window serves both environments: the second pass starts from the home screen that the
    // first returned to.
    for (const auto& [button, mode] : {std::pair("theoretical_btn", "theoretical"), std::pair("experimental_btn", "experimental")}) {
        open_from_home(window, button);
        ASSERT_NE(window.sidebar, nullptr) << button;
        EXPECT_EQ(window.sidebar->mode(), mode);
        EXPECT_NE(qobject_cast<PlotUI*>(window.current_frame.data()), nullptr) << "the workspace beside the panel";
        const int index = window.grid()->indexOf(window.sidebar.data());
        ASSERT_GE(index, 0);
        // Starting from values that can't match makes an unfilled position fail. The expected
        // tuple means row 0, column 0, spanning one cell each way.
        int row = -1, column = -1, rows = 0, columns = 0;
        window.grid()->getItemPosition(index, &row, &column, &rows, &columns);
        EXPECT_EQ(std::tuple(row, column, rows, columns), std::tuple(0, 0, 1, 1));
        EXPECT_EQ(window.grid()->itemAt(index)->alignment(), Qt::AlignLeft);
        // Counts panels among all descendants, which would reveal an old one that window.sidebar
        // no longer points to.
        EXPECT_EQ(window.findChildren<SidebarUI*>().size(), 1);

        back_home(window);
        EXPECT_EQ(window.sidebar, nullptr);
        EXPECT_TRUE(window.findChildren<SidebarUI*>().isEmpty());
        EXPECT_NE(home_button(window, "theoretical_btn"), nullptr);
    }
}

TEST_F(MainWindow, SwitchingEnvironmentsLeavesOnePanelAndReopeningStartsFromDefaults) {
    MainMenu window;
    int questions = 0;
    // Counts the question and always agrees to leave: the first call raises the counter to 1, and
    // 1 > 0 is true.
    window.confirm_leave = [&questions](const QString&, const QString&) { return ++questions > 0; };
    open_from_home(window, "theoretical_btn");
    // Changes a text entry, a slider and an expanded section, so the reopened panel can be checked
    // for each kind of state. Together they must raise one question, not three.
    window.sidebar->control<controls::Entry>("expression_entry")->set("x**2");
    window.sidebar->set_value("font_size_slider", 30.0);
    window.sidebar->_toggle_mosaic();
    back_home(window);
    EXPECT_EQ(questions, 1) << "the changed settings were never saved";

    open_from_home(window, "experimental_btn");
    EXPECT_EQ(window.findChildren<SidebarUI*>().size(), 1);
    EXPECT_EQ(window.sidebar->mode(), "experimental");
    // Returns through the method instead of the button, so the pending deletions have to be run
    // here explicitly.
    window.back_to_home();
    settle();

    open_from_home(window, "theoretical_btn");
    EXPECT_EQ(window.findChildren<SidebarUI*>().size(), 1);
    // A reused panel would still show x**2, 30 and an open mosaic here.
    EXPECT_EQ(window.sidebar->value("expression_entry"), QVariant("sin(x)"));
    EXPECT_EQ(window.sidebar->value("font_size_slider"), QVariant(14.0));
    EXPECT_FALSE(window.sidebar->_mosaic_expanded());
}

}  // namespace
}  // namespace velorim::ui
