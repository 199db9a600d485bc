// The legend editor opened from the canvas, and curves moved up and down with the mouse.
#include "annotation_support.h"

#include "figure/legend.h"
#include "ui/curve_drag_manager.h"
#include "ui/legend_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

namespace velorim::ui {
namespace {

using testing::ShownWorkspace;

// Opens the legend editor and drags curves with pointer events on a shown canvas, then reads the
// outcome from the axes. Pointer targets come from the legend's box or from data coordinates, so
// they depend on the current layout. Edits reach the legend only through apply or remove, and idle
// lets the pending work finish before the result is read. A new drawing builds the legend and
// curves afresh, so pointers to them must be fetched again afterwards.
class LegendEditing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

// Ctrl+G on the window is how these tests ask for a new drawing.
void ctrl(QWidget* w, Qt::Key key) { QTest::keyClick(w, key, Qt::ControlModifier); }

LegendEditor* open_on_legend(ShownWorkspace& env) {
    figure::Legend* legend = env.main_axes().get_legend();
    // ASSERT macros work only in functions returning void, so the failure is recorded here and the
    // null return lets the caller stop. The result is also null if the double click opened
    // nothing.
    EXPECT_NE(legend, nullptr);
    if (!legend) return nullptr;
    env.pointer().double_click(legend->box().center());
    return env.ui->legend_editor;
}

// Finds the button by its object name, so renaming it breaks these tests. Applying also closes the
// editor, so callers must not use ed afterwards and have to open a new one.
void apply(LegendEditor* ed) {
    ed->findChild<QPushButton*>("apply")->click();
    testing::idle();
}

std::vector<std::string> legend_texts(ShownWorkspace& env) {
    const figure::Legend* legend = env.main_axes().get_legend();
    return legend ? legend->texts() : std::vector<std::string>{};
}

TEST_F(LegendEditing, OpensOnADoubleOrRightClickOnTheLegendOnly) {
    ShownWorkspace env;
    env.draw_2d(QStringLiteral("sin(x); cos(x)"));
    const QPointF on = env.main_axes().get_legend()->box().center();
    env.pointer().click(on);
    testing::idle();
    EXPECT_EQ(env.ui->legend_editor, nullptr);
    env.pointer().click(on, Qt::RightButton);
    ASSERT_NE(env.ui->legend_editor, nullptr);
    // The first editor has to be gone before the double click, or the pointer checked next could
    // still be the old one.
    env.ui->legend_editor->close();
    testing::idle();
    LegendEditor* ed = open_on_legend(env);
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->windowTitle(), "Editar Legenda — Velorim");
    EXPECT_EQ(ed->size(), QSize(480, 620));
    EXPECT_TRUE(ed->isModal());
    const auto texts = legend_texts(env);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(ed->text_box->toPlainText(), QString::fromStdString(texts[0] + "\n" + texts[1]));
    EXPECT_TRUE(ed->visible_cb->isChecked());
    EXPECT_EQ(ed->pos_cb->count(), 11);
    EXPECT_EQ(ed->pos_cb->itemText(0), "best");
    EXPECT_EQ(ed->pos_cb->itemText(10), "center");
}

TEST_F(LegendEditing, MissingLinesGiveEmptyTextsAndSurplusLinesAreDropped) {
    struct Case {
        const char* typed;
        std::vector<std::string> shown;
    };
    // Line i becomes the text of entry i, trimmed at both ends. There are three curves, so two
    // lines leave the third text empty, and a fourth line is ignored.
    const Case cases[] = {
        {"um\ndois", {"um", "dois", ""}},
        {"  um  \n dois \ntrês\nquatro\n", {"um", "dois", "três"}},
        {"   \n  ", {"", "", ""}},
    };
    for (const Case& c : cases) {
        // A new workspace for each case, since applying changes the legend that the next editor
        // would read.
        ShownWorkspace env;
        env.draw_2d(QStringLiteral("sin(x); cos(x); x/10"));
        LegendEditor* ed = open_on_legend(env);
        ASSERT_NE(ed, nullptr);
        ed->text_box->setPlainText(QString::fromUtf8(c.typed));
        apply(ed);
        EXPECT_EQ(legend_texts(env), c.shown) << c.typed;
        EXPECT_TRUE(env.main_axes().get_legend()->pickable()) << "it can be opened again";
        EXPECT_EQ(env.ui->legend_editor, nullptr);
    }
}

TEST_F(LegendEditing, FontColoursPositionAndSizeReachTheNewLegend) {
    ShownWorkspace env;
    env.draw_2d(QStringLiteral("sin(x); cos(x)"));
    LegendEditor* ed = open_on_legend(env);
    std::vector<QString> titles;
    QColor answer(0x11, 0x22, 0x33);
    // Stands in for the colour dialog. It captures answer by reference, so each click gets the
    // colour assigned just before it; an invalid colour plays the part of a cancelled dialog.
    ed->choose_color = [&](const QColor&, const QString& title) {
        titles.push_back(title);
        return answer;
    };
    // The buttons are picked by their position among the editor's children, so adding or
    // reordering buttons there changes which one is clicked.
    ed->findChildren<QPushButton*>().at(0)->click();  // font colour
    answer = QColor(0xfa, 0xfb, 0xfc);
    ed->findChildren<QPushButton*>().at(1)->click();  // background
    answer = QColor();
    ed->findChildren<QPushButton*>().at(1)->click();  // cancelled: nothing changes
    EXPECT_EQ(titles, (std::vector<QString>{"Cor da Fonte", "Cor do Fundo", "Cor do Fundo"}));
    EXPECT_EQ(ed->_font_color, "#112233");
    EXPECT_EQ(ed->_bg_color, "#fafbfc");
    EXPECT_TRUE(ed->_fc_preview->styleSheet().contains("#112233"));
    // A Qt slider limits what it is given to its range, so 100 ends at the maximum of 32.
    ed->sl_fs->setValue(100);
    EXPECT_EQ(ed->_fs_lbl->text(), "32");
    ed->pos_cb->setCurrentText("lower left");
    apply(ed);
    const figure::LegendOptions& o = env.main_axes().get_legend()->options();
    EXPECT_EQ(o.text_color, QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(o.edgecolor, QColor(0x11, 0x22, 0x33)) << "the frame takes the font colour";
    EXPECT_EQ(o.facecolor, QColor(0xfa, 0xfb, 0xfc));
    EXPECT_EQ(o.fontsize_pt, 32);
    EXPECT_EQ(o.loc, "lower left");
}

TEST_F(LegendEditing, StartValuesReadFromTheLegend) {
    ShownWorkspace env;
    env.draw_2d(QStringLiteral("sin(x); cos(x)"));
    // The options are changed behind the editor's back, to see what a newly opened one reads from
    // them.
    figure::LegendOptions& o = env.main_axes().get_legend()->options();
    o.fontsize_pt = 13.9;
    o.text_color = QColor(0xab, 0xcd, 0xef);
    o.facecolor = QColor::fromRgbF(0.5, 0.5, 0.5);
    o.loc = "center right";
    // Font size and position change where the legend's box lies, so the canvas is drawn before
    // open_on_legend aims at its centre.
    env.canvas().draw();
    LegendEditor* ed = open_on_legend(env);
    EXPECT_EQ(ed->sl_fs->value(), 13) << "cut, not rounded";
    EXPECT_EQ(ed->_font_color, "#abcdef");
    EXPECT_EQ(ed->_bg_color, "#7f7f7f") << "0.5 × 255 = 127.5 is cut to 127";
    EXPECT_EQ(ed->pos_cb->currentText(), "center right");
}

TEST_F(LegendEditing, TheBackgroundRuleCutsEachComponent) {
    struct Case {
        double f;
        const char* hex;
    };
    // 0.999 · 255 = 254.7 is cut to 254, fe in hexadecimal, where rounding would give ff. 0.2
    // lands on 51, or 33, so an error just below it would show up as 32.
    for (const Case c : {Case{1.0, "#ffffff"}, Case{0.5, "#7f7f7f"}, Case{0.999, "#fefefe"}, Case{0.0, "#000000"},
                         Case{0.2, "#333333"}}) {
        EXPECT_EQ(LegendEditor::truncated_hex(QColor::fromRgbF(c.f, c.f, c.f)), c.hex) << c.f;
    }
}

TEST_F(LegendEditing, WithoutALegendTheStartValuesAreTheFallbacks) {
    ShownWorkspace env;
    env.draw_2d(QStringLiteral("sin(x); cos(x)"));
    env.main_axes().remove_legend();
    // With no legend to click on, the editor is built directly on the axes.
    LegendEditor ed(env.main_axes(), env.canvas());
    EXPECT_EQ(ed.sl_fs->value(), 11);
    EXPECT_EQ(ed._font_color, "black");
    EXPECT_EQ(ed._bg_color, "white");
    EXPECT_EQ(ed.pos_cb->currentText(), "best");
    EXPECT_FALSE(ed.visible_cb->isChecked());
    EXPECT_EQ(ed.text_box->toPlainText().split('\n').size(), 2) << "the curves' labels";
}

TEST_F(LegendEditing, HidingAndRemovingLastUntilTheNextDrawing) {
    ShownWorkspace env;
    env.draw_2d(QStringLiteral("sin(x); cos(x)"));
    LegendEditor* ed = open_on_legend(env);
    ed->visible_cb->setChecked(false);
    apply(ed);
    ASSERT_NE(env.main_axes().get_legend(), nullptr);
    // Hiding keeps the legend object and only clears its visibility, whereas removing leaves the
    // axes with none. Either way the next drawing brings it back.
    EXPECT_FALSE(env.main_axes().get_legend()->visible());
    ctrl(env.window.get(), Qt::Key_G);
    EXPECT_TRUE(env.main_axes().get_legend()->visible());
    ed = open_on_legend(env);
    ed->findChild<QPushButton*>("remove")->click();
    testing::idle();
    EXPECT_EQ(env.main_axes().get_legend(), nullptr);
    ctrl(env.window.get(), Qt::Key_G);
    EXPECT_NE(env.main_axes().get_legend(), nullptr);
}

TEST_F(LegendEditing, AnAxesThatWentAwayMeanwhileIsLeftAlone) {
    ShownWorkspace env;
    env.draw_2d(QStringLiteral("sin(x); cos(x)"));
    LegendEditor* ed = open_on_legend(env);
    // Clears the figure while the editor is still open on its axes. Applying must then neither
    // touch those axes nor create new ones.
    env.ui->figure->clear();
    apply(ed);
    EXPECT_TRUE(env.axes().empty());
}

class CurveDragging : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

// The line y = x spans the window, so the view runs from -11 to 11: one data unit is about 28
// pixels high, and a pointer aimed at y lands within 0.04 of it.
constexpr double Y_TOLERANCE = 0.04;

TEST_F(CurveDragging, ADoubleClickFollowsAndASingleClickDrops) {
    ShownWorkspace env;
    // The two constant curves make every sample equal to the curve's height, so any index can be
    // checked. The line x is there only to widen the view.
    env.draw_2d(QStringLiteral("0*x + 1; 0*x - 4; x"));
    figure::Line2D* first = env.main_axes().artists_of<figure::Line2D>().at(0);
    figure::Line2D* second = env.main_axes().artists_of<figure::Line2D>().at(1);
    const std::vector<double> xs = first->xdata();
    const auto ylim = env.main_axes().ylim();
    auto ptr = env.pointer();
    ptr.double_click(env.at_data(2, 1));
    ASSERT_TRUE(env.ui->curve_drag->active());
    EXPECT_EQ(env.ui->curve_drag->line(), first);
    EXPECT_EQ(env.canvas().cursor().shape(), Qt::SizeAllCursor);
    // The pointer rises from 1 to 3, so the curve moves up by 2. The step from 2 to 2.5 in x must
    // have no effect, as the xdata check below confirms.
    ptr.move(env.at_data(2.5, 3));  // no button held
    testing::idle();
    EXPECT_TRUE(env.canvas().animating());
    EXPECT_NEAR(first->ydata().front(), 3, Y_TOLERANCE);
    EXPECT_NEAR(first->ydata().back(), 3, Y_TOLERANCE);
    // This point is near the corner of the canvas, outside the axes, where there is no data height
    // to follow.
    ptr.move(QPointF(2, 2));  // outside: stays
    EXPECT_NEAR(first->ydata().front(), 3, Y_TOLERANCE);
    ptr.click(env.at_data(2.5, 3));
    EXPECT_FALSE(env.ui->curve_drag->active());
    ptr.move(env.at_data(2.5, 6));
    EXPECT_NEAR(first->ydata().front(), 3, Y_TOLERANCE) << "dropped";
    EXPECT_EQ(first->xdata(), xs);
    EXPECT_EQ(second->ydata().front(), -4);
    testing::idle();
    EXPECT_FALSE(env.canvas().animating());
    EXPECT_EQ(env.main_axes().ylim(), ylim) << "the view stays where it was";
}

TEST_F(CurveDragging, TwoSuccessiveDragsAddUp) {
    ShownWorkspace env;
    env.draw_2d(QStringLiteral("0*x; x"));
    figure::Line2D* line = env.main_axes().artists_of<figure::Line2D>().front();
    auto ptr = env.pointer();
    ptr.double_click(env.at_data(-3, 0));
    ptr.move(env.at_data(-3, 2));
    ptr.click(env.at_data(-3, 2));
    testing::idle();  // the person sees the curve where it was dropped
    const double after_first = line->ydata()[10];
    EXPECT_NEAR(after_first, 2, Y_TOLERANCE);
    // Aims at the height the curve really has, not at the nominal 2, because the double click must
    // hit the line.
    ptr.double_click(env.at_data(4, after_first));
    ptr.move(env.at_data(4, after_first + 1.5));
    ptr.click(env.at_data(4, after_first + 1.5));
    // 2 + 1.5 = 3.5, with twice the tolerance because the pixel error of both drags can add up.
    EXPECT_NEAR(line->ydata()[10], 3.5, 2 * Y_TOLERANCE);
}

TEST_F(CurveDragging, AReleaseWhileFollowingBecomesTheNewAnchor) {
    ShownWorkspace env;
    env.draw_2d(QStringLiteral("0*x; x"));
    figure::Line2D* line = env.main_axes().artists_of<figure::Line2D>().front();
    auto ptr = env.pointer();
    ptr.double_click(env.at_data(5, 0));
    ptr.move(env.at_data(5, 2));
    ptr.release(env.at_data(5, 2));  // a release alone does not drop the curve
    // The curve stands at 2 when the button is released, so moving on to 3 adds 1. If its data
    // were taken over without moving the anchor from 0, it would jump to 2 + 3 = 5.
    ptr.move(env.at_data(5, 3));
    EXPECT_TRUE(env.ui->curve_drag->active());
    EXPECT_NEAR(line->ydata().front(), 3, Y_TOLERANCE);
}

TEST_F(CurveDragging, ADoubleClickOnAnotherCurveSwitchesToIt) {
    ShownWorkspace env;
    env.draw_2d(QStringLiteral("0*x + 2; 0*x - 2; x"));
    figure::Line2D* upper = env.main_axes().artists_of<figure::Line2D>().at(0);
    figure::Line2D* lower = env.main_axes().artists_of<figure::Line2D>().at(1);
    auto ptr = env.pointer();
    ptr.double_click(env.at_data(0, 2));
    ptr.move(env.at_data(0, 5));
    // The upper curve is still following here, so the double click has to let go of it without
    // pulling it down to -2.
    ptr.double_click(env.at_data(0, -2));
    EXPECT_EQ(env.ui->curve_drag->line(), lower);
    ptr.move(env.at_data(0, -6));
    EXPECT_NEAR(lower->ydata().front(), -6, Y_TOLERANCE);
    EXPECT_NEAR(upper->ydata().front(), 5, Y_TOLERANCE) << "left where it was";
}

TEST_F(CurveDragging, CurvesThatAreNotPickableStayPut) {
    ShownWorkspace env;
    env.draw_2d(QStringLiteral("0*x + 5"));
    // The overlay lies at 0, well away from the pickable curve at 5, so the double click can hit
    // nothing else.
    const std::vector<double> xs{-10, 10}, ys{0, 0};
    auto overlay = env.main_axes().plot(xs, ys);  // like a fit curve: no pick tolerance
    env.canvas().draw();
    env.pointer().double_click(env.at_data(0, 0));
    EXPECT_FALSE(env.ui->curve_drag->active());
    env.pointer().move(env.at_data(0, 3));
    EXPECT_EQ(overlay->ydata(), ys);
}

TEST_F(CurveDragging, ACurveThatARedrawReplacedIsForgotten) {
    ShownWorkspace env;
    env.draw_2d(QStringLiteral("0*x; x"));
    env.pointer().double_click(env.at_data(5, 0));
    ASSERT_TRUE(env.ui->curve_drag->active());
    ctrl(env.window.get(), Qt::Key_G);
    // The redraw has replaced the curve being dragged. The next move must end the drag instead of
    // writing to the old line or shifting the new one.
    env.pointer().move(env.at_data(0, 4));
    EXPECT_FALSE(env.ui->curve_drag->active());
    // Fetches the line again, because a pointer taken before the redraw would refer to the
    // replaced curve.
    EXPECT_EQ(env.main_axes().artists_of<figure::Line2D>().front()->ydata().front(), 0);
}

}  // namespace
}  // namespace velorim::ui
