// Text boxes on the workspace canvas, driven by mouse events and the keyboard.
#include "annotation_support.h"

#include "figure/axes3d.h"
#include "figure/colors.h"
#include "ui/text_box_editor.h"
#include "ui/text_manager.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

namespace velorim::ui {
namespace {

using testing::ShownWorkspace;

// Drives the annotation boxes from the outside, with each test building its own ShownWorkspace so
// that no box or axes carries over. The usual path is a drawing, then a box added by Ctrl+T or
// _add_textbox, then mouse events or the editor reached by a double click. The checks compare two
// sides: the record in text_manager->boxes, which holds content, position and colours, and its
// artist, the figure::Text shown on an axes. The record is expected to outlive the axes, so
// several tests redraw and look at the artist again.
class TextBoxes : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite: Qt needs its application object before any
    // widget is made, and every test here makes some.
    static void SetUpTestSuite() { testing::ensure_application(); }
};

void ctrl(QWidget* w, Qt::Key key) { QTest::keyClick(w, key, Qt::ControlModifier); }

// Taken from the drawn outline, in the same canvas coordinates the pointer uses, so the result can
// serve as a click position. The artist must not be null.
QPointF centre_of(const figure::Text& t) { return t.outline().boundingRect().center(); }

// Clicks where the box is drawn, not on the record itself, so another box lying on top would be
// opened instead. Returns whatever editor the manager then holds, which is null if the click
// opened none; a caller that could meet this must check.
TextBoxEditor* open_editor_on(ShownWorkspace& env, const TextBoxData& box) {
    env.pointer().double_click(centre_of(*box.artist));
    return env.ui->text_manager->editor();
}

TEST_F(TextBoxes, CtrlTWantsADrawingFirst) {
    ShownWorkspace env;
    ctrl(env.window.get(), Qt::Key_T);
    // Stops the test here if no warning came, because the next lines index the list.
    ASSERT_EQ(env.dialogs.warnings.size(), 1u);
    EXPECT_EQ(env.dialogs.warnings[0].title, "Aviso");
    EXPECT_EQ(env.dialogs.warnings[0].text, "Gere um gráfico primeiro.");
    EXPECT_TRUE(env.ui->text_manager->boxes.empty());
}

TEST_F(TextBoxes, NewBoxIsCentredInTheLastAxesWithTheStartLook) {
    ShownWorkspace env;
    env.draw_2d();
    ctrl(env.window.get(), Qt::Key_T);
    testing::idle();
    ASSERT_EQ(env.ui->text_manager->boxes.size(), 1u);
    const TextBoxData& box = *env.ui->text_manager->boxes[0];
    ASSERT_NE(box.artist, nullptr);
    EXPECT_EQ(box.artist->axes(), env.axes().back().get());
    EXPECT_EQ(box.artist->text(), "Anotação");
    const figure::TextProps& p = box.artist->props();
    EXPECT_EQ(p.font.size_pt, 12);
    EXPECT_EQ(p.rotation_deg, 0);
    EXPECT_EQ(p.color, "black");
    EXPECT_TRUE(p.has_box);
    EXPECT_EQ(p.box.facecolor, "white");
    EXPECT_EQ(p.box.edgecolor, "gray");
    EXPECT_EQ(p.box.linewidth_pt, 1.5);
    EXPECT_EQ(p.box.alpha, 0.7);
    EXPECT_EQ(p.box.pad, 0.5);
    EXPECT_EQ(box.artist->zorder(), 200);
    // Both centres are in device pixels, so the tolerance below is one pixel.
    const QPointF middle = env.axes().back()->device_box().center();
    EXPECT_NEAR(centre_of(*box.artist).x(), middle.x(), 1.0);
    EXPECT_NEAR(centre_of(*box.artist).y(), middle.y(), 1.0);
}

TEST_F(TextBoxes, AColourBarIsPassedOverForTheAxesBeforeIt) {
    ShownWorkspace env;
    env.set_type(QStringLiteral("Contourf"));
    env.set_expression(QStringLiteral("sin(x)*cos(y)"));
    env.tick("show_colorbar");
    env.ui->draw();
    testing::idle();
    ASSERT_EQ(env.axes().size(), 2u);
    // Without a colour bar in last place the final check would hold for any rule that takes the
    // last axes.
    ASSERT_EQ(env.axes().back()->kind(), "colorbar");
    env.ui->_add_textbox();
    EXPECT_EQ(env.ui->text_manager->boxes[0]->artist->axes(), &env.main_axes());
}

TEST_F(TextBoxes, DraggingMovesTheNewestOfTwoOverlappingBoxes) {
    ShownWorkspace env;
    env.draw_2d();
    // Both boxes start at the same centre, (0.5, 0.5), so the press below lands on both and only
    // the order of adding can decide.
    env.ui->_add_textbox();
    env.ui->_add_textbox();
    testing::idle();
    auto& boxes = env.ui->text_manager->boxes;
    env.pointer().drag(env.at_fraction(0.5, 0.5), env.at_fraction(0.25, 0.75));
    testing::idle();
    // The older box must keep its exact start value, while the moved one gets a tolerance for the
    // way from fraction to pixel and back: 0.002 is one pixel on an axes 500 pixels wide.
    EXPECT_DOUBLE_EQ(boxes[0]->x, 0.5);
    EXPECT_DOUBLE_EQ(boxes[0]->y, 0.5);
    EXPECT_NEAR(boxes[1]->x, 0.25, 0.002);
    EXPECT_NEAR(boxes[1]->y, 0.75, 0.002);
    EXPECT_NEAR(centre_of(*boxes[1]->artist).x(), env.at_fraction(0.25, 0.75).x(), 1.0);
    EXPECT_EQ(env.ui->text_manager->dragged(), nullptr) << "the release ends the drag";
}

TEST_F(TextBoxes, DraggingABoxNeitherTurnsNorZoomsTheView) {
    ShownWorkspace env;
    env.set_type(QStringLiteral("3D Superfície"));
    env.set_expression(QStringLiteral("x*y"));
    env.ui->draw();
    testing::idle();
    auto& ax3 = dynamic_cast<figure::Axes3D&>(env.main_axes());
    const double azim = ax3.azim(), elev = ax3.elev();
    env.ui->_add_textbox();
    testing::idle();
    env.pointer().drag(env.at_fraction(0.5, 0.5), env.at_fraction(0.7, 0.3));
    EXPECT_NEAR(env.ui->text_manager->boxes[0]->x, 0.7, 0.002);
    EXPECT_EQ(ax3.azim(), azim);
    EXPECT_EQ(ax3.elev(), elev);
    // Starts well away from the box, now at (0.7, 0.3). It shows that the angles stayed put above
    // because the box took the drag, not because turning was dead.
    env.pointer().drag(env.at_fraction(0.2, 0.8), env.at_fraction(0.3, 0.7));
    EXPECT_NE(ax3.azim(), azim) << "a drag elsewhere still turns it";

    // The record survives the change from the 3D to the 2D drawing with its fractions unchanged,
    // so the next drag can start at (0.7, 0.3).
    env.draw_2d();
    env.ui->toolbar->set_zoom_mode(true);
    // A copy of the limits, so that the comparison after the drag is between before and after.
    const auto xlim = env.main_axes().xlim();
    env.pointer().drag(env.at_fraction(0.7, 0.3), env.at_fraction(0.9, 0.9));  // where the box stayed
    EXPECT_EQ(env.main_axes().xlim(), xlim);
    EXPECT_NEAR(env.ui->text_manager->boxes[0]->x, 0.9, 0.002);
}

TEST_F(TextBoxes, MotionOutsideEveryAxesAndOtherButtonsLeaveTheBoxAlone) {
    ShownWorkspace env;
    env.draw_2d();
    env.ui->_add_textbox();
    testing::idle();
    const TextBoxData& box = *env.ui->text_manager->boxes[0];
    auto ptr = env.pointer();
    ptr.press(env.at_fraction(0.5, 0.5));
    // A point outside the axes must leave the position as it was; it is not pulled to the nearest
    // edge.
    ptr.move(QPointF(3, 3), Qt::LeftButton);  // the figure's margin
    ptr.release(QPointF(3, 3));
    EXPECT_DOUBLE_EQ(box.x, 0.5);
    EXPECT_DOUBLE_EQ(box.y, 0.5);
    ptr.press(env.at_fraction(0.5, 0.5), Qt::RightButton);
    ptr.move(env.at_fraction(0.2, 0.2), Qt::RightButton);
    ptr.release(env.at_fraction(0.2, 0.2), Qt::RightButton);
    EXPECT_DOUBLE_EQ(box.x, 0.5);
    // Both presses have been released by now, so this also shows that neither left a drag behind.
    ptr.move(env.at_fraction(0.3, 0.3));  // no drag without a press
    EXPECT_DOUBLE_EQ(box.x, 0.5);
}

TEST_F(TextBoxes, FrameOpacitySwitchAndBackground) {
    struct Case {
        int border_step;  // of 20
        int bg_step;
        const char* edge;
        double width;
    };
    // Slider steps are twentieths: 14 is stored as 14/20 = 0.7, the start value. The frame opacity
    // works only as a switch that flips between 1/20 = 0.05 and 2/20 = 0.1; beyond that, the value
    // does not reach the drawn frame.
    const Case cases[] = {
        {1, 14, "none", 0.0},   // 0.05: no frame
        {2, 14, "gray", 1.5},   // 0.1: the frame at full colour
        {0, 14, "none", 0.0},
        {20, 0, "gray", 1.5},   // background 0: face and frame invisible, the text stays
    };
    for (const Case& c : cases) {
        ShownWorkspace env;
        env.draw_2d();
        env.ui->_add_textbox();
        testing::idle();
        TextBoxData& box = *env.ui->text_manager->boxes[0];
        TextBoxEditor* ed = open_editor_on(env, box);
        ASSERT_NE(ed, nullptr);
        ed->sl_border->setValue(c.border_step);
        ed->sl_bg->setValue(c.bg_step);
        // Apply closes the window, so ed is not used after this click.
        ed->apply_btn->click();
        testing::idle();
        EXPECT_EQ(box.artist->props().box.edgecolor, c.edge) << c.border_step;
        EXPECT_EQ(box.artist->props().box.linewidth_pt, c.width) << c.border_step;
        EXPECT_DOUBLE_EQ(box.artist->props().box.alpha, c.bg_step / 20.0) << "the frame follows the background";
        EXPECT_DOUBLE_EQ(box.border_alpha, c.border_step / 20.0);
        EXPECT_EQ(box.artist->props().color, "black");
        EXPECT_EQ(env.ui->text_manager->editor(), nullptr) << "apply closes the window";
    }
}

// The pixel of a curve under the box's padding: a transparent box leaves it as it is.
TEST_F(TextBoxes, TransparentBackgroundShowsTheCurveBeneath) {
    ShownWorkspace env;
    // A flat curve through the data origin, which makes it easy to name a pixel that lies on it.
    env.draw_2d(QStringLiteral("0*x"));
    env.canvas().draw();
    const figure::Axes& ax = env.main_axes();
    // On the curve, 2 % of the axes width to the left of the origin. The point must also miss the
    // letters, since a glyph there would spoil both colour comparisons.
    const QPoint probe = (ax.project(0, 0) - QPointF(ax.device_box().width() * 0.02, 0)).toPoint();
    // Read before any box exists, as the reference for the two later readings.
    const QRgb bare = env.canvas().rendered().pixel(probe);
    env.ui->_add_textbox();
    TextBoxData& box = *env.ui->text_manager->boxes[0];
    // Widens the box so that it covers the probe. Changing the record does not alter the artist by
    // itself; render_all carries the change over.
    box.content = "MMMMMMMMMMMMMMMM";
    env.ui->text_manager->render_all(&env.main_axes());
    env.canvas().draw();
    // Guards the comparison with the bare pixel: a probe outside the box would match it at any
    // opacity.
    ASSERT_TRUE(box.artist->outline().containsPoint(probe, Qt::OddEvenFill));
    const QRgb veiled = env.canvas().rendered().pixel(probe);
    box.bg_alpha = 0.0;
    env.ui->text_manager->render_all(&env.main_axes());
    env.canvas().draw();
    const QRgb clear = env.canvas().rendered().pixel(probe);
    EXPECT_EQ(clear, bare);
    // White at opacity 0.7 over the curve: 0.7·255 + 0.3·c for each component.
    EXPECT_NEAR(qRed(veiled), 0.7 * 255 + 0.3 * qRed(bare), 2.0);
    // A component of 100 in the curve gives 178.5 + 30 = 208.5; the tolerance covers rounding to
    // whole numbers.
    EXPECT_NEAR(qBlue(veiled), 0.7 * 255 + 0.3 * qBlue(bare), 2.0);
}

TEST_F(TextBoxes, ApplyTrimsTheTextAndStoresTheSliders) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    // Only the two ends are trimmed. The second case loses the leading newline and tab and the
    // trailing space and newlines, but keeps the newline and space between its words. Blank input
    // is accepted and stored as an empty string.
    const Case cases[] = {
        {"  Pico A  \n", "Pico A"},
        {"\n\tduas\n linhas \n\n", "duas\n linhas"},
        {"   ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        ShownWorkspace env;
        env.draw_2d();
        env.ui->_add_textbox();
        testing::idle();
        TextBoxData& box = *env.ui->text_manager->boxes[0];
        TextBoxEditor* ed = open_editor_on(env, box);
        ASSERT_NE(ed, nullptr);
        EXPECT_EQ(ed->windowTitle(), "Editar Caixa de Texto");
        EXPECT_EQ(ed->size(), QSize(480, 600));
        EXPECT_TRUE(ed->isModal());
        EXPECT_EQ(ed->text_area->toPlainText(), "Anotação");
        EXPECT_EQ(ed->sl_fs->value(), 12);
        EXPECT_EQ(ed->lbl_fs->text(), "12");
        ed->text_area->setPlainText(QString::fromUtf8(c.typed));
        ed->sl_rot->setValue(30);
        EXPECT_EQ(ed->lbl_rot->text(), "30");
        ed->apply_btn->click();
        testing::idle();
        EXPECT_EQ(box.content, c.stored);
        EXPECT_EQ(box.artist->text(), c.stored);
        EXPECT_EQ(box.rotation, 30);
        EXPECT_EQ(box.artist->props().rotation_deg, 30);
    }
}

TEST_F(TextBoxes, AnEmptyBoxCanStillBeFoundAndEdited) {
    ShownWorkspace env;
    env.draw_2d();
    env.ui->_add_textbox();
    testing::idle();
    TextBoxData& box = *env.ui->text_manager->boxes[0];
    TextBoxEditor* ed = open_editor_on(env, box);
    ed->text_area->setPlainText(QString());
    ed->apply_btn->click();
    env.canvas().draw();
    // The box is reached by clicking on its outline, so an empty one would leave the user no way
    // back to the editor.
    EXPECT_FALSE(box.artist->outline().isEmpty());
    TextBoxEditor* again = open_editor_on(env, box);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text_area->toPlainText(), "");
}

TEST_F(TextBoxes, FontSizeAtTheSliderEnds) {
    for (const int size : {6, 40}) {
        ShownWorkspace env;
        env.draw_2d();
        env.ui->_add_textbox();
        testing::idle();
        TextBoxData& box = *env.ui->text_manager->boxes[0];
        TextBoxEditor* ed = open_editor_on(env, box);
        // QSlider clamps to its range, so -100 ends at 6 and 1000 at 40; the label must show the
        // clamped value.
        ed->sl_fs->setValue(size == 6 ? -100 : 1000);  // pushed past the ends
        EXPECT_EQ(ed->lbl_fs->text(), QString::number(size));
        ed->apply_btn->click();
        EXPECT_EQ(box.fontsize, size);
        EXPECT_EQ(box.artist->props().font.size_pt, size);
    }
}

TEST_F(TextBoxes, AVeryLongTextIsKeptWhole) {
    ShownWorkspace env;
    env.draw_2d();
    env.ui->_add_textbox();
    testing::idle();
    TextBoxData& box = *env.ui->text_manager->boxes[0];
    TextBoxEditor* ed = open_editor_on(env, box);
    // A plain ASCII letter, so the length is 10000 whether counted in characters or in UTF-8
    // bytes.
    const QString long_text(10000, QChar('w'));
    ed->text_area->setPlainText(long_text);
    ed->apply_btn->click();
    env.canvas().draw();
    EXPECT_EQ(box.content.size(), 10000u);
    EXPECT_GT(box.artist->outline().boundingRect().width(), env.canvas().width());
    ctrl(env.window.get(), Qt::Key_G);
    // Goes through the list again because the redraw may have given the record a different artist.
    EXPECT_EQ(env.ui->text_manager->boxes[0]->artist->text().size(), 10000u);
}

TEST_F(TextBoxes, ColoursAreKeptAtOnceEvenWhenTheWindowIsClosed) {
    ShownWorkspace env;
    env.draw_2d();
    env.ui->_add_textbox();
    testing::idle();
    TextBoxData& box = *env.ui->text_manager->boxes[0];
    TextBoxEditor* ed = open_editor_on(env, box);
    std::vector<std::pair<QString, QColor>> asked;
    QColor answer;
    // Takes the place of a colour dialog that would wait for a user. It captures answer by
    // reference, so each assignment below sets the reply to the next click.
    ed->choose_color = [&](const QColor& initial, const QString& title) {
        asked.push_back({title, initial});
        return answer;
    };
    answer = QColor();  // cancelled
    ed->text_color_btn->click();
    EXPECT_EQ(box.text_color, "black");
    answer = QColor(255, 0, 0, 40);  // a colour with transparency: the box keeps its rgb
    ed->text_color_btn->click();
    EXPECT_EQ(box.text_color, "#ff0000");
    answer = QColor(0x12, 0xab, 0xef);
    ed->border_color_btn->click();
    EXPECT_EQ(box.border_color, "#12abef");
    // The cancelled request counts too: index 0 is the cancelled one, 1 the red, 2 the border.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].first, "Cor do Texto");
    EXPECT_EQ(asked[0].second, QColor(Qt::black));
    EXPECT_EQ(asked[2].first, "Cor da Borda");
    // Written out in numbers because Qt::gray is a different shade, (160, 160, 164).
    EXPECT_EQ(asked[2].second, QColor(128, 128, 128)) << "starts at the box's grey";
    ed->text_area->setPlainText("descartado");
    ed->sl_fs->setValue(30);
    // Closing without apply drops the text and the size, which wait in the widgets, whereas each
    // colour went into the record when it was chosen.
    ed->close();
    testing::idle();
    EXPECT_EQ(box.content, "Anotação");
    EXPECT_EQ(box.fontsize, 12);
    EXPECT_EQ(box.artist->props().color, "black") << "shown at the next drawing";
    ctrl(env.window.get(), Qt::Key_G);
    const auto& redrawn = *env.ui->text_manager->boxes[0]->artist;
    EXPECT_EQ(redrawn.props().color, "#ff0000");
    EXPECT_EQ(redrawn.props().box.edgecolor, "#12abef");
}

TEST_F(TextBoxes, ABoxAtTheLowerLeftCornerStaysThereAfterCtrlG) {
    ShownWorkspace env;
    env.draw_2d();
    env.ui->_add_textbox();
    testing::idle();
    env.pointer().drag(env.at_fraction(0.5, 0.5), env.at_fraction(0.04, 0.05));
    testing::idle();
    ctrl(env.window.get(), Qt::Key_G);
    env.canvas().draw();
    const TextBoxData& box = *env.ui->text_manager->boxes[0];
    ASSERT_EQ(env.axes().size(), 1u);
    EXPECT_EQ(box.artist->axes(), &env.main_axes()) << "drawn on the new axes";
    EXPECT_NEAR(box.x, 0.04, 0.002);
    EXPECT_NEAR(box.y, 0.05, 0.002);
    // The expected pixel is worked out from the new axes, so this checks that the stored fractions
    // were applied to them.
    EXPECT_NEAR(centre_of(*box.artist).x(), env.at_fraction(0.04, 0.05).x(), 1.0);
    EXPECT_NEAR(centre_of(*box.artist).y(), env.at_fraction(0.04, 0.05).y(), 1.0);
}

TEST_F(TextBoxes, ADeletedBoxDoesNotReturn) {
    ShownWorkspace env;
    env.draw_2d();
    env.ui->_add_textbox();
    env.ui->_add_textbox();
    testing::idle();
    auto& boxes = env.ui->text_manager->boxes;
    // Pointers copied before the deletion, since doomed can no longer be reached through the list
    // afterwards.
    const auto kept = boxes[0];
    const auto doomed = boxes[1];
    // Both boxes lie on the same spot and the double click reaches the newest, which is why doomed
    // has to be boxes[1].
    TextBoxEditor* ed = open_editor_on(env, *doomed);
    ed->delete_btn->click();
    testing::idle();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], kept);
    EXPECT_EQ(doomed->artist, nullptr);
    ctrl(env.window.get(), Qt::Key_G);
    EXPECT_EQ(env.main_axes().artists_of<figure::Text>().size(), 1u);
}

TEST_F(TextBoxes, DoubleClickOverACurveOpensTheEditorAndTheCurveFollows) {
    ShownWorkspace env;
    env.draw_2d(QStringLiteral("0*x"));
    env.ui->_add_textbox();
    testing::idle();
    figure::Line2D* line = env.main_axes().artists_of<figure::Line2D>().front();
    // The origin lies on the flat curve and under the centred box. One double click must serve
    // both: the box does not keep the event from the curve.
    env.pointer().double_click(env.at_data(0, 0));
    EXPECT_NE(env.ui->text_manager->editor(), nullptr);
    EXPECT_TRUE(env.ui->curve_drag->active());
    EXPECT_EQ(env.ui->curve_drag->line(), line);
}

TEST_F(TextBoxes, BoxesOnAFigureClearedUnderneath) {
    ShownWorkspace env;
    env.draw_2d();
    env.ui->_add_textbox();
    testing::idle();
    TextBoxData& box = *env.ui->text_manager->boxes[0];
    // The position and the editor are both obtained before the clear, because afterwards the box
    // can no longer be hit.
    const QPointF where = centre_of(*box.artist);
    TextBoxEditor* ed = open_editor_on(env, box);
    env.ui->figure->clear();  // the drawing goes, the record stays
    ed->sl_fs->setValue(20);
    ed->apply_btn->click();
    testing::idle();
    env.canvas().draw();
    EXPECT_EQ(box.fontsize, 20);
    // The artist still exists but belongs to no axes; apply has to cope with that and still update
    // the record.
    EXPECT_EQ(box.artist->axes(), nullptr);
    env.pointer().drag(where, where + QPointF(50, 50));
    EXPECT_DOUBLE_EQ(box.x, 0.5) << "a stale drawing is no hit";
    env.pointer().double_click(where);
    EXPECT_EQ(env.ui->text_manager->editor(), nullptr);
    // A new drawing puts the box back on an axes, with the size that was set while it had none.
    env.draw_2d();
    EXPECT_EQ(box.artist->axes(), &env.main_axes());
    EXPECT_EQ(box.artist->props().font.size_pt, 20);
}

TEST_F(TextBoxes, CtrlLMosaicsForgetTheBoxes) {
    ShownWorkspace env;
    env.draw_2d();
    env.ui->_add_textbox();
    ctrl(env.window.get(), Qt::Key_L);
    EXPECT_TRUE(env.ui->text_manager->boxes.empty());
    // An ordinary drawing after the mosaic must not bring the old box back.
    env.draw_2d();
    EXPECT_TRUE(env.main_axes().artists_of<figure::Text>().empty());
    // Gives the second route something to forget: here the mosaic comes from a typed expression
    // instead of the shortcut.
    env.ui->_add_textbox();
    env.set_expression(QStringLiteral("mosaic(1,2, sin(x), cos(x))"));
    env.ui->draw();
    EXPECT_TRUE(env.ui->text_manager->boxes.empty());
    for (const auto& ax : env.axes()) EXPECT_TRUE(ax->artists_of<figure::Text>().empty());
}

}  // namespace
}  // namespace velorim::ui
