// The workspace shell: construction, wiring, shortcuts, the draw dispatch, canvas actions,
// the legend pick and the failure dialogs.
#include "test_plot_ui_support.h"

#include "figure/legend.h"
#include "base/error.h"
#include "ui/plot_ui_shortcuts.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace velorim::ui {
namespace {

using testing::OpenEnvironment;

// Each test opens a window with its panel and workspace, then drives it through key presses,
// button invocations or direct calls. File and message dialogs are scripted and recorded, so a
// test can check which dialog was asked for and in what order without blocking. Where a screen is
// torn down or replaced, the tests settle the window before reading it. The last test needs no
// window and checks the label-to-code functions directly.
class Workspace : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

TEST_F(Workspace, BuiltBesideThePanelWithFigureCanvasAndToolbar) {
    OpenEnvironment env;
    ASSERT_NE(env.ui, nullptr);
    EXPECT_EQ(env.ui->mode, "theoretical");
    EXPECT_EQ(env.ui->app_parent, env.window.get());
    EXPECT_EQ(env.ui->figure->width_in(), 10.0);
    EXPECT_EQ(env.ui->figure->height_in(), 7.0);
    EXPECT_EQ(env.ui->figure->dpi(), 100.0);
    ASSERT_NE(env.ui->canvas, nullptr);
    ASSERT_NE(env.ui->toolbar, nullptr);
    EXPECT_TRUE(env.ui->last_saved_file.isEmpty());
    // These start at -1 so that a widget absent from the grid cannot pass as being in row 0 or
    // column 0.
    int row = -1, col = -1, rs = 0, cs = 0;
    QGridLayout* grid = env.window->grid();
    grid->getItemPosition(grid->indexOf(env.ui), &row, &col, &rs, &cs);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 1);
    grid->getItemPosition(grid->indexOf(env.window->sidebar.data()), &row, &col, &rs, &cs);
    EXPECT_EQ(col, 0);
}

TEST_F(Workspace, FailingWorkspaceShowsFatalErrorAndAWorkingHome) {
    OpenEnvironment env;
    // Replaces the workspace factory, so the next environment to open fails while it is being
    // built.
    env.window->make_workspace = [](MainMenu*, const QString&) -> QWidget* {
        try {
            throw Error("eixo indisponível");
        } catch (...) {
            // Must run inside the catch block: it attaches the exception being handled as the
            // cause, which the dialog then prints after "Causa:".
            std::throw_with_nested(Error("Falha ao montar a área de gráfico."));
        }
    };
    env.window->open_experimental();
    testing::settle();
    ASSERT_EQ(env.fatal.size(), 1u);
    EXPECT_EQ(env.fatal[0].title, "Erro Fatal");
    EXPECT_EQ(env.fatal[0].text,
              "Falha ao carregar:\n\nFalha ao montar a área de gráfico.\nCausa: eixo indisponível");
    EXPECT_EQ(env.window->sidebar, nullptr);
    ASSERT_NE(env.window->current_frame, nullptr);
    EXPECT_EQ(env.window->current_frame->objectName(), "home_frame");
    // Just the home frame is left; an open environment occupies two grid items, panel and
    // workspace.
    EXPECT_EQ(env.window->grid()->count(), 1);
}

TEST_F(Workspace, EnvironmentsReplaceEachOther) {
    OpenEnvironment env;
    env.window->back_to_home();
    env.open("experimental");
    ASSERT_NE(env.ui, nullptr);
    EXPECT_EQ(env.ui->mode, "experimental");
    EXPECT_EQ(env.window->grid()->count(), 2);
    // The search covers the whole tree below the window, so a hidden workspace left from the first
    // environment would be counted too.
    EXPECT_EQ(env.window->findChildren<PlotUI*>().size(), 1);
}

// Sends the press and release straight to `target`, so the shortcut has to be caught on its way to
// that widget.
void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods) { QTest::keyClick(target, key, mods); }

TEST_F(Workspace, EveryShortcutRunsItsActionFromAnyWidget) {
    OpenEnvironment env;
    QWidget* focus = &env.control<controls::Entry>("xmin");
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrl_shift = Qt::ControlModifier | Qt::ShiftModifier;

    press(focus, Qt::Key_G, ctrl);
    EXPECT_EQ(env.axes().size(), 1u) << "Ctrl+G draws";
    press(focus, Qt::Key_G, ctrl_shift);
    EXPECT_EQ(env.axes().size(), 1u) << "Ctrl+Shift+G draws too, replacing the drawing";

    // One line remains from the previous drawing and this one adds its own, which makes the two
    // expected below.
    press(focus, Qt::Key_A, ctrl);
    EXPECT_TRUE(env.control<controls::CheckBox>("overlay_mode").get()) << "Ctrl+A ticks overlay";
    EXPECT_EQ(env.axes().front()->artists_of<figure::Line2D>().size(), 2u) << "and draws over";

    // These two run while a drawing exists and must stay silent; the same actions are repeated
    // after the clear, where both must warn.
    press(focus, Qt::Key_T, ctrl);
    press(focus, Qt::Key_R, ctrl);
    EXPECT_TRUE(env.dialogs.warnings.empty()) << "a figure exists";

    // Sent to the text box instead of the entry, to show that the shortcuts are not tied to one
    // widget.
    press(&env.control<controls::TextBox>("params_box"), Qt::Key_L, ctrl);
    EXPECT_TRUE(env.axes().empty()) << "Ctrl+L clears";
    press(focus, Qt::Key_T, ctrl);
    press(focus, Qt::Key_R, ctrl_shift);
    ASSERT_EQ(env.dialogs.warnings.size(), 2u);
    EXPECT_EQ(env.dialogs.warnings[0].title, "Aviso");
    EXPECT_EQ(env.dialogs.warnings[0].text, "Gere um gráfico primeiro.");

    // No path has been saved yet in this environment, so plain Ctrl+S must ask too. The five
    // presses leave four save titles in order, while Ctrl+O lands in the separate list of open
    // titles.
    press(focus, Qt::Key_S, ctrl);
    press(focus, Qt::Key_S, ctrl_shift);
    press(focus, Qt::Key_O, ctrl);
    press(focus, Qt::Key_P, ctrl);
    press(focus, Qt::Key_E, ctrl_shift);
    EXPECT_EQ(env.dialogs.save_titles,
              (std::vector<QString>{"Salvar Projeto", "Salvar Projeto", "Exportar PNG", "Exportar PDF"}))
        << "Ctrl+S before any save asks where; Ctrl+Shift+S always asks";
    EXPECT_EQ(env.dialogs.open_titles, std::vector<QString>{"Abrir Projeto"});

    // The two Ctrl+M presses below behave differently only if the section starts collapsed.
    EXPECT_FALSE(env.panel()._mosaic_expanded());
    press(focus, Qt::Key_M, ctrl);
    EXPECT_TRUE(env.panel()._mosaic_expanded()) << "the first Ctrl+M only expands";
    EXPECT_TRUE(env.axes().empty());
    press(focus, Qt::Key_M, ctrl);
    EXPECT_EQ(env.axes().size(), 4u) << "the second draws the section's mosaic";

    // Escape comes last because it leaves the environment, after which `focus` must not be used.
    press(focus, Qt::Key_Escape, Qt::NoModifier);
    testing::settle();
    EXPECT_EQ(env.window->sidebar, nullptr);
    EXPECT_EQ(env.window->current_frame->objectName(), "home_frame");
}

TEST_F(Workspace, QuickSaveWritesSilentlyOnceAPathIsKnown) {
    OpenEnvironment env;
    QTemporaryDir dir;
    env.dialogs.save_answer = dir.filePath("a.vlr");
    QWidget* focus = &env.control<controls::Entry>("xmin");
    press(focus, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(env.ui->last_saved_file, dir.filePath("a.vlr"));
    // Changes the project between the two saves, so the file's content tells which one wrote it.
    env.set_text("title_entry", "segundo");
    press(focus, Qt::Key_S, Qt::ControlModifier);
    // Still one title after two presses: the second save did not ask.
    EXPECT_EQ(env.dialogs.save_titles.size(), 1u);
    QFile saved(dir.filePath("a.vlr"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Compares raw JSON text, so it also depends on the single space after the colon.
    EXPECT_TRUE(saved.readAll().contains("\"title\": \"segundo\""));
}

TEST_F(Workspace, HomeScreenIgnoresEveryShortcutButEscape) {
    OpenEnvironment env;
    env.window->back_to_home();
    testing::settle();
    // The filter is found below the window itself and is still there once the environment has
    // closed.
    auto* filter = env.window->findChild<WorkspaceShortcuts*>();
    ASSERT_NE(filter, nullptr);
    for (Qt::Key key : {Qt::Key_G, Qt::Key_S, Qt::Key_O, Qt::Key_M, Qt::Key_L}) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::ControlModifier);
        // Calls the filter directly to read its answer: false means the key was not taken.
        EXPECT_FALSE(filter->dispatch(e));
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape is taken even at home, and the screen stays the same.
    EXPECT_TRUE(filter->dispatch(escape));
    testing::settle();
    EXPECT_EQ(env.window->current_frame->objectName(), "home_frame");
}

TEST_F(Workspace, PanelButtonsRunWorkspaceActions) {
    OpenEnvironment env;
    env.control<controls::Button>("plot_button").invoke();
    EXPECT_EQ(env.axes().size(), 1u);
    env.control<controls::Button>("mosaic_clear_btn").invoke();
    EXPECT_TRUE(env.axes().empty());
    // Unlike the first Ctrl+M, the button draws the mosaic at once.
    env.control<controls::Button>("mosaic_button").invoke();
    EXPECT_EQ(env.axes().size(), 4u);
    env.control<controls::Button>("export_pdf").invoke();
    env.control<controls::Button>("quick_save_btn").invoke();
    env.control<controls::Button>("load_proj_btn").invoke();
    // Loading is recorded among the open titles, so just the export and the save appear here, in
    // the order they were invoked.
    EXPECT_EQ(env.dialogs.save_titles, (std::vector<QString>{"Exportar PDF", "Salvar Projeto"}));
    EXPECT_EQ(env.dialogs.open_titles, std::vector<QString>{"Abrir Projeto"});
}

TEST_F(Workspace, OverlayOffRedrawsOverlayOnAddsToTheSameAxes) {
    OpenEnvironment env;
    env.ui->draw();
    // The second draw must replace the first; without that, two lines would be found.
    env.ui->draw();
    ASSERT_EQ(env.axes().size(), 1u);
    EXPECT_EQ(env.axes()[0]->artists_of<figure::Line2D>().size(), 1u);
    env.tick("overlay_mode");
    env.set_expression("cos(x)");
    env.ui->draw();
    ASSERT_EQ(env.axes().size(), 1u);
    EXPECT_EQ(env.axes()[0]->artists_of<figure::Line2D>().size(), 2u);
}

TEST_F(Workspace, DrawFailureShowsTheDiagnosticAndKeepsTheFigure) {
    OpenEnvironment env;
    env.ui->draw();
    env.tick("overlay_mode");
    // The missing parenthesis makes the calculation fail. Overlay is on, so the earlier line is
    // expected to survive.
    env.set_expression("sin(x");
    env.ui->draw();
    ASSERT_EQ(env.dialogs.errors.size(), 1u);
    EXPECT_EQ(env.dialogs.errors[0].title, "Erro na Plotagem");
    // The message has one line per level, outermost failure first, then its cause.
    const QStringList lines = env.dialogs.errors[0].text.split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "Falha ao desenhar o gráfico \"2D\".");
    EXPECT_TRUE(lines[1].startsWith("Causa: Erro no cálculo 1D: ")) << lines[1].toStdString();
    // The failed draw neither removed the old line nor added a partial one.
    EXPECT_EQ(env.axes()[0]->artists_of<figure::Line2D>().size(), 1u);
}

TEST_F(Workspace, LegendOpensOnDoubleLeftOrRightClickOnly) {
    OpenEnvironment env;
    env.set_expression("sin(x); cos(x)");
    env.ui->draw();
    figure::Axes& ax = *env.axes().front();
    figure::Legend* legend = ax.get_legend();
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(legend->pickable());
    QSignalSpy opened(env.ui, &PlotUI::legend_picked);
    struct Case {
        int button;
        bool dblclick;
        bool opens;
    };
    // Button 1 is left, 2 middle and 3 right. A right click opens at once, a left click only when
    // double, and a double middle click does not open.
    for (const Case c : {Case{1, false, false}, Case{1, true, true}, Case{3, false, true}, Case{2, true, false}}) {
        figure::CanvasEvent e;
        e.type = figure::CanvasEventType::Pick;
        e.artist = legend;
        e.button = c.button;
        e.dblclick = c.dblclick;
        // The handler returns the legend's axes when it opens and null otherwise; the event
        // carries just the legend, not its axes.
        EXPECT_EQ(env.ui->_on_legend_pick(e), c.opens ? &ax : nullptr) << c.button << c.dblclick;
    }
    // The signal must agree with the return values: two of the four cases open.
    EXPECT_EQ(opened.count(), 2);
    figure::CanvasEvent line_pick;
    line_pick.artist = ax.artists_of<figure::Line2D>().front();
    // A right click would open a legend, so null here is due to the artist being a line.
    line_pick.button = 3;
    EXPECT_EQ(env.ui->_on_legend_pick(line_pick), nullptr);
}

TEST_F(Workspace, ModuleTablesMapLabelsToCodes) {
    // Labels are matched in full, padding included.
    EXPECT_EQ(line_style_code("Contínua   ────"), "-");
    EXPECT_EQ(line_style_code("Tracejada  ─ ─ ─"), "--");
    EXPECT_EQ(line_style_code("Pontilhada ·····"), ":");
    EXPECT_EQ(line_style_code("Traço-Ponto ─·─·"), "-.");
    // An empty code is a valid answer meaning no line, and differs from the "-" given for unknown
    // labels.
    EXPECT_EQ(line_style_code("Sem linha (pontos)"), "");
    EXPECT_EQ(line_style_code("Contínua ────"), "-") << "unknown label";
    EXPECT_EQ(line_style_code("Tracejada ─ ─ ─"), "-") << "one space short is another label";
    EXPECT_EQ(marker_code("Cruz     +"), "+");
    EXPECT_EQ(marker_code("X        ✕"), "x");
    EXPECT_EQ(marker_code("Ponto    •"), ".");
    // The three marker labels above are padded to ten characters; this one has nine and yields an
    // empty code.
    EXPECT_EQ(marker_code("Círculo ●"), "");
    for (const char* header : {FIT_SEPARATORS[3], FIT_SEPARATORS[9]}) {
        // Counts characters after decoding. The byte length would be larger, because each rule
        // character takes three bytes in UTF-8.
        EXPECT_EQ(QString::fromUtf8(header).size(), 25) << header;
    }
    EXPECT_TRUE(is_fit_separator("── Lente Térmica ────────"));
    // Counts as a separator although it is also a search that draws a fit, so a true answer alone
    // does not mean that there is nothing to fit.
    EXPECT_TRUE(is_fit_separator("Ajuste Inteligente (IA)"));
    EXPECT_FALSE(is_fit_separator("Gaussiana"));
}

}  // namespace
}  // namespace velorim::ui
