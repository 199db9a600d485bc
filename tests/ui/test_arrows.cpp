// Arrows on the workspace canvas: placement with two clicks, dragging, the editor, 3D floors.
#include "annotation_support.h"

#include "figure/axes3d.h"
#include "ui/arrow_editor.h"
#include "ui/arrow_manager.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace velorim::ui {
namespace {

using testing::ShownWorkspace;

// Drives arrows through the real window with keys and pointer events, then checks both the
// ArrowData record and the artist drawn from it. A placement goes from Idle to AwaitingOrigin on
// Ctrl+R, to AwaitingHead on the first click and back to Idle on the second. place() performs that
// sequence and edit() opens the editor by a double click on the shaft. Records keep their
// coordinates across redraws, while their artists are attached to whichever main axes is current.
class Arrows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

// The tests send three shortcuts this way: R starts a placement, G redraws and L clears the
// arrows.
void ctrl(QWidget* w, Qt::Key key) { QTest::keyClick(w, key, Qt::ControlModifier); }

// One data unit of the 20-unit window is about 39 pixels: clicks land within 0.03 of their aim.
constexpr double CLICK_TOLERANCE = 0.03;

// Returns the newest arrow in the list. Null therefore means "none was made" only if the list was
// empty before the call; with earlier arrows present, the last of those would come back.
std::shared_ptr<ArrowData> place(ShownWorkspace& env, QPointF from, QPointF to) {
    ctrl(env.window.get(), Qt::Key_R);
    env.pointer().click(from);
    env.pointer().move(to);
    env.pointer().click(to);
    testing::idle();
    return env.ui->arrow_manager->arrows.empty() ? nullptr : env.ui->arrow_manager->arrows.back();
}

// Point on the straight line between the ends in data coordinates: t = 0 is the origin, t = 1 the
// head. For (-4, 0) to (4, 0), t = 0.25 gives (-2, 0).
QPointF along(const ArrowData& a, double t) { return {a.x1 + t * (a.x2 - a.x1), a.y1 + t * (a.y2 - a.y1)}; }

// Aims at the middle in data coordinates, which lies on the drawn shaft only for linear 2D axes.
// The result is null if the double click opened nothing.
ArrowEditor* edit(ShownWorkspace& env, const ArrowData& a) {
    env.pointer().double_click(env.at_data(along(a, 0.5).x(), along(a, 0.5).y()));
    return env.ui->arrow_manager->editor();
}

TEST_F(Arrows, CtrlRWantsADrawingFirst) {
    ShownWorkspace env;
    ctrl(env.window.get(), Qt::Key_R);
    ASSERT_EQ(env.dialogs.warnings.size(), 1u);
    EXPECT_EQ(env.dialogs.warnings[0].text, "Gere um gráfico primeiro.");
    // The refused shortcut must not leave the manager waiting for a click.
    EXPECT_EQ(env.ui->arrow_manager->state, ArrowPlacement::Idle);
}

TEST_F(Arrows, TwoClicksMakeOneArrowWithTheStartLook) {
    ShownWorkspace env;
    env.draw_2d();
    const auto a = place(env, env.at_data(1, 1), env.at_data(3, 2));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(env.ui->arrow_manager->arrows.size(), 1u);
    EXPECT_EQ(env.ui->arrow_manager->state, ArrowPlacement::Idle);
    EXPECT_NEAR(a->x1, 1, CLICK_TOLERANCE);
    EXPECT_NEAR(a->y1, 1, CLICK_TOLERANCE);
    EXPECT_NEAR(a->x2, 3, CLICK_TOLERANCE);
    EXPECT_NEAR(a->y2, 2, CLICK_TOLERANCE);
    EXPECT_EQ(a->color, "darkred");
    EXPECT_EQ(a->linewidth, 2.0);
    EXPECT_EQ(a->arrowstyle, "-|>");
    EXPECT_EQ(a->mutation, 20.0);
    EXPECT_EQ(a->label, "");
    // An empty label gets no text artist at all, so code that reads text_artist has to allow for
    // null.
    EXPECT_EQ(a->text_artist, nullptr);
    ASSERT_NE(a->artist, nullptr);
    EXPECT_EQ(a->artist->axes(), &env.main_axes());
    EXPECT_EQ(a->artist->props().coords, figure::Coords::Data);
    // The label is drawn at 301, just above its own arrow.
    EXPECT_EQ(a->artist->zorder(), 300);
    EXPECT_EQ(a->artist->x2(), a->x2);
    env.canvas().draw();
    EXPECT_FALSE(a->artist->outline().isEmpty());
}

TEST_F(Arrows, TheHeadFollowsThePointerInsideTheAxesOnly) {
    ShownWorkspace env;
    env.draw_2d();
    ctrl(env.window.get(), Qt::Key_R);
    auto ptr = env.pointer();
    ptr.click(env.at_data(-2, -2));
    ASSERT_EQ(env.ui->arrow_manager->state, ArrowPlacement::AwaitingHead);
    // The arrow and its artist exist from the first click on, and the same record is still the one
    // checked after the placement ends.
    const auto a = env.ui->arrow_manager->current_arrow;
    ptr.move(env.at_data(4, 5));
    testing::idle();
    EXPECT_NEAR(a->x2, 4, CLICK_TOLERANCE);
    EXPECT_NEAR(a->y2, 5, CLICK_TOLERANCE);
    EXPECT_NEAR(a->artist->y2(), 5, CLICK_TOLERANCE);
    EXPECT_TRUE(env.canvas().animating()) << "only the arrow is repainted while it moves";
    // Pixel (3, 3) is in the canvas margin outside the axes, so there is no data point for it and
    // the head keeps its last position.
    ptr.move(QPointF(3, 3));
    EXPECT_NEAR(a->x2, 4, CLICK_TOLERANCE);
    ptr.click(QPointF(3, 3));  // outside: the placement waits
    EXPECT_EQ(env.ui->arrow_manager->state, ArrowPlacement::AwaitingHead);
    // No move precedes this click, so the click itself has to set the head, here from x = 4 to x =
    // 6.
    ptr.click(env.at_data(6, 1));
    EXPECT_EQ(env.ui->arrow_manager->state, ArrowPlacement::Idle);
    EXPECT_NEAR(a->x2, 6, CLICK_TOLERANCE);
    testing::idle();
    EXPECT_FALSE(env.canvas().animating());
}

TEST_F(Arrows, RightClicksNeitherStartNorEndAPlacement) {
    ShownWorkspace env;
    env.draw_2d();
    ctrl(env.window.get(), Qt::Key_R);
    auto ptr = env.pointer();
    ptr.click(env.at_data(1, 1), Qt::RightButton);
    EXPECT_EQ(env.ui->arrow_manager->state, ArrowPlacement::AwaitingOrigin);
    EXPECT_TRUE(env.ui->arrow_manager->arrows.empty());
    ptr.click(env.at_data(1, 1));
    // Outside a placement a right click on an arrow opens its editor; while the head is awaited it
    // must do neither that nor finish the arrow.
    ptr.click(env.at_data(2, 2), Qt::RightButton);
    EXPECT_EQ(env.ui->arrow_manager->state, ArrowPlacement::AwaitingHead);
    EXPECT_EQ(env.ui->arrow_manager->editor(), nullptr);
}

TEST_F(Arrows, ClicksOnTheSamePointMakeNoArrow) {
    ShownWorkspace env;
    env.draw_2d();
    // The list was empty before, so null here shows that the zero-length arrow was not kept.
    const auto a = place(env, env.at_data(2, 2), env.at_data(2, 2));
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(env.ui->arrow_manager->state, ArrowPlacement::Idle);
}

TEST_F(Arrows, ArrowsSurviveEveryRedrawOnTheNewMainAxes) {
    ShownWorkspace env;
    env.draw_2d();
    const auto a = place(env, env.at_data(1, 1), env.at_data(3, 2));
    const double x1 = a->x1, y2 = a->y2;
    ctrl(env.window.get(), Qt::Key_G);
    // A redraw may replace the axes, so the artist must point at the current main axes and not at
    // an earlier one.
    EXPECT_EQ(a->artist->axes(), &env.main_axes());
    EXPECT_EQ(a->x1, x1);
    env.set_type(QStringLiteral("Polar"));
    env.ui->draw();
    ASSERT_EQ(env.main_axes().kind(), "polar");
    EXPECT_EQ(a->artist->axes(), &env.main_axes()) << "an arrow first drawn on another axes";
    // The numbers are carried over unconverted: what was x and y on the plain axes is used as it
    // stands on the polar one.
    EXPECT_EQ(a->artist->x1(), x1);
    EXPECT_EQ(a->artist->y2(), y2);
}

TEST_F(Arrows, PressingOnOverlappingArrowsGrabsTheNewer) {
    ShownWorkspace env;
    env.draw_2d();
    // Both arrows aim at the same ends, so only their age can decide which one the press takes.
    const auto older = place(env, env.at_data(-4, 0), env.at_data(4, 0));
    const auto newer = place(env, env.at_data(-4, 0), env.at_data(4, 0));
    const double older_x1 = older->x1;
    env.pointer().drag(env.at_data(0, 0), env.at_data(0, 3));
    EXPECT_EQ(older->x1, older_x1);
    // The whole arrow moves with the pointer, so dragging the middle up by 3 takes its origin from
    // y = 0 to 3.
    EXPECT_NEAR(newer->y1, 3, CLICK_TOLERANCE);
}

TEST_F(Arrows, DraggingKeepsLengthAndDirectionUnderThePointer) {
    ShownWorkspace env;
    env.draw_2d();
    const auto a = place(env, env.at_data(-4, -2), env.at_data(4, 2));
    const double dx = a->x2 - a->x1, dy = a->y2 - a->y1;
    // A quarter of the way from (-4, -2) to (4, 2) is about (-2, -1). Grabbing away from the
    // middle would reveal a drag that recentres the arrow on the pointer.
    const QPointF grab = along(*a, 0.25);
    auto ptr = env.pointer();
    ptr.press(env.at_data(grab.x(), grab.y()));
    // Two moves are made before the release, so an offset counted twice would show in the final
    // position.
    ptr.move(env.at_data(grab.x() + 1, grab.y() - 3), Qt::LeftButton);
    ptr.move(env.at_data(grab.x() + 2, grab.y() - 5), Qt::LeftButton);
    EXPECT_TRUE(env.canvas().animating());
    ptr.release(env.at_data(grab.x() + 2, grab.y() - 5));
    // Both ends take the same shift, so their difference changes by rounding alone; the position
    // below depends on pixels and needs the wider tolerance.
    EXPECT_NEAR(a->x2 - a->x1, dx, 1e-9);
    EXPECT_NEAR(a->y2 - a->y1, dy, 1e-9);
    const QPointF moved = along(*a, 0.25);
    EXPECT_NEAR(moved.x(), grab.x() + 2, CLICK_TOLERANCE);
    EXPECT_NEAR(moved.y(), grab.y() - 5, CLICK_TOLERANCE);
    EXPECT_EQ(env.ui->arrow_manager->dragged(), nullptr);
    EXPECT_EQ(a->artist->x1(), a->x1);
}

TEST_F(Arrows, DragOutsideEveryAxesIsIgnored) {
    ShownWorkspace env;
    env.draw_2d();
    const auto a = place(env, env.at_data(-4, 0), env.at_data(4, 0));
    const double x1 = a->x1;
    auto ptr = env.pointer();
    ptr.press(env.at_data(0, 0));
    // Pixel (2, 2) lies outside the axes, and the release there must not move the arrow either.
    ptr.move(QPointF(2, 2), Qt::LeftButton);
    ptr.release(QPointF(2, 2));
    EXPECT_EQ(a->x1, x1);
}

TEST_F(Arrows, EmptyingTheListWhilePlacingStillEndsThePlacement) {
    ShownWorkspace env;
    env.draw_2d();
    ctrl(env.window.get(), Qt::Key_R);
    env.pointer().click(env.at_data(1, 1));
    // Clears the list while the manager is still waiting for the head.
    ctrl(env.window.get(), Qt::Key_L);
    env.draw_2d();
    // This click would have set the head of the forgotten arrow. It must end the placement without
    // bringing that arrow back into the list or onto the axes.
    env.pointer().click(env.at_data(3, 3));
    EXPECT_EQ(env.ui->arrow_manager->state, ArrowPlacement::Idle);
    EXPECT_TRUE(env.ui->arrow_manager->arrows.empty());
    EXPECT_TRUE(env.main_axes().artists_of<figure::ArrowPatch>().empty());
}

TEST_F(Arrows, CtrlLAndMosaicsForgetTheArrows) {
    ShownWorkspace env;
    env.draw_2d();
    place(env, env.at_data(1, 1), env.at_data(3, 2));
    ctrl(env.window.get(), Qt::Key_L);
    EXPECT_TRUE(env.ui->arrow_manager->arrows.empty());
    // A new drawing must not restore what Ctrl+L forgot.
    env.draw_2d();
    EXPECT_TRUE(env.main_axes().artists_of<figure::ArrowPatch>().empty());
    place(env, env.at_data(1, 1), env.at_data(3, 2));
    env.set_expression(QStringLiteral("mosaic(2,1, sin(x), x)"));
    env.ui->draw();
    EXPECT_TRUE(env.ui->arrow_manager->arrows.empty());
}

TEST_F(Arrows, EditorOpensOnDoubleOrRightClickAndApplies) {
    ShownWorkspace env;
    env.draw_2d();
    const auto a = place(env, env.at_data(-4, 0), env.at_data(4, 0));
    env.pointer().click(env.at_data(0, 0), Qt::RightButton);
    ArrowEditor* by_right = env.ui->arrow_manager->editor();
    ASSERT_NE(by_right, nullptr);
    // The first editor is closed and the events are run, so that the editor fetched next belongs
    // to the double click and not to the right click.
    by_right->close();
    testing::idle();
    ArrowEditor* ed = edit(env, *a);
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->windowTitle(), "Editor de Seta — Velorim");
    EXPECT_EQ(ed->size(), QSize(420, 580));
    EXPECT_TRUE(ed->isModal());
    EXPECT_EQ(ed->lbl_lw->text(), "2.0");
    EXPECT_EQ(ed->lbl_mut->text(), "20");
    EXPECT_EQ(ed->cb_style->currentText(), "-|>");
    ed->e_label->setText(QStringLiteral("  Pico  "));
    // The slider counts quarter points above 0.5: step 30 gives 0.5 + 7.5 = 8.0 and step 1 gives
    // 0.75.
    ed->sl_lw->setValue(30);
    EXPECT_EQ(ed->lbl_lw->text(), "8.0");
    ed->sl_lw->setValue(1);
    EXPECT_EQ(ed->lbl_lw->text(), "0.8") << "0.75 with one decimal";
    ed->sl_mut->setValue(60);
    EXPECT_EQ(ed->lbl_mut->text(), "60");
    ed->apply_btn->click();
    testing::idle();
    EXPECT_EQ(a->label, "Pico");
    // The record takes the slider's value of 0.75, not the rounded 0.8 shown beside it.
    EXPECT_EQ(a->linewidth, 0.75);
    EXPECT_EQ(a->mutation, 60.0);
    ASSERT_NE(a->text_artist, nullptr);
    EXPECT_EQ(a->text_artist->text(), "Pico");
    EXPECT_EQ(a->text_artist->props().ha, "left");
    EXPECT_EQ(a->text_artist->props().va, "bottom");
    EXPECT_EQ(a->text_artist->zorder(), 301);
    // The label is anchored at the middle of the shaft, which is x = 0 for an arrow from -4 to 4.
    EXPECT_NEAR(a->text_artist->x(), 0.0, CLICK_TOLERANCE);
    EXPECT_EQ(a->artist->props().linewidth_pt, 0.75);
    EXPECT_EQ(a->artist->props().mutation_scale, 60.0);
    EXPECT_EQ(env.ui->arrow_manager->editor(), nullptr);
}

TEST_F(Arrows, OnPolarAxesTheLabelSitsAtTheMiddleOfTheDrawnShaft) {
    ShownWorkspace env;
    env.set_type(QStringLiteral("Polar"));
    env.set_expression(QStringLiteral("1+cos(x)"));
    env.ui->draw();
    testing::idle();
    figure::Axes& ax = env.main_axes();
    // The ends are chosen as angle and radius and turned into pixels, because place() expects
    // pointer positions.
    const QPointF from = ax.project(-2.5, 0.5), to = ax.project(1.2, 1.5);
    const auto a = place(env, from, to);
    ASSERT_NE(a, nullptr);
    // The label is set on the record directly, so a rendering has to follow before its text artist
    // exists.
    a->label = "pico";
    env.ui->render_annotations(ax);
    env.canvas().draw();
    // The middle is taken between the projected ends. Averaging the coordinates of the aimed
    // points would give angle -0.65 and radius 1, which is not on the middle of the straight
    // shaft.
    const QPointF middle = (ax.project(a->x1, a->y1) + ax.project(a->x2, a->y2)) / 2;
    const QPointF anchor = ax.project(a->text_artist->x(), a->text_artist->y());
    EXPECT_NEAR(anchor.x(), middle.x(), 0.5);
    EXPECT_NEAR(anchor.y(), middle.y(), 0.5);
}

TEST_F(Arrows, ALabelOfSpacesIsNoLabel) {
    ShownWorkspace env;
    env.draw_2d();
    const auto a = place(env, env.at_data(-4, 0), env.at_data(4, 0));
    ArrowEditor* ed = edit(env, *a);
    ed->e_label->setText(QStringLiteral("    "));
    ed->apply_btn->click();
    // The editor trims the text before storing it, so four spaces become the empty label.
    EXPECT_EQ(a->label, "");
    EXPECT_EQ(a->text_artist, nullptr);
}

TEST_F(Arrows, TheTenStylesInOrderAndEachOneDraws) {
    // The order matters as well as the names, since entry i of the box is compared with entry i
    // here.
    const char* expected[] = {"->", "<-", "<->", "-|>", "<|-|>", "]-", "]-[", "fancy", "simple", "wedge"};
    ShownWorkspace env;
    env.draw_2d();
    const auto a = place(env, env.at_data(-4, 0), env.at_data(4, 0));
    for (int i = 0; i < 10; ++i) {
        // Applying closes the editor, so each round opens a new one. The double click has to hit
        // the arrow in the style the previous round gave it, which also tests that every style but
        // the last can be picked.
        ArrowEditor* ed = edit(env, *a);
        ASSERT_NE(ed, nullptr) << i;
        ASSERT_EQ(ed->cb_style->count(), 10);
        EXPECT_EQ(ed->cb_style->itemText(i), expected[i]);
        ed->cb_style->setCurrentIndex(i);
        ed->apply_btn->click();
        testing::idle();
        EXPECT_EQ(a->arrowstyle, expected[i]);
        EXPECT_EQ(a->artist->props().style, expected[i]);
        env.canvas().draw();
        EXPECT_FALSE(a->artist->outline().isEmpty()) << expected[i];
    }
}

TEST_F(Arrows, AnUnknownTypedStyleIsRefusedAndTheArrowKeepsItsStyle) {
    ShownWorkspace env;
    env.draw_2d();
    const auto a = place(env, env.at_data(-4, 0), env.at_data(4, 0));
    ArrowEditor* ed = edit(env, *a);
    std::vector<QString> warnings;
    // Replaces the editor's warning callback, so the text lands in the vector where the test can
    // read it.
    ed->warn = [&](const QString&, const QString& text) { warnings.push_back(text); };
    // The style box accepts typed text, so a style outside its list can reach the apply step.
    ed->cb_style->setEditText(QStringLiteral("=>"));
    ed->e_label->setText(QStringLiteral("novo"));
    ed->apply_btn->click();
    testing::idle();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].contains("=>"));
    EXPECT_EQ(a->arrowstyle, "-|>");
    // The style is checked before any field is written; otherwise the new label would already be
    // in the record.
    EXPECT_EQ(a->label, "") << "nothing of the refused edit is applied";
    EXPECT_EQ(env.ui->arrow_manager->editor(), ed) << "the window stays open to correct it";
    // Surrounding spaces are trimmed from a typed style as they are from a label.
    ed->cb_style->setEditText(QStringLiteral(" wedge "));
    ed->apply_btn->click();
    EXPECT_EQ(a->arrowstyle, "wedge");
}

TEST_F(Arrows, AChosenColourIsKeptAtOnceAndDrawnAtApply) {
    ShownWorkspace env;
    env.draw_2d();
    const auto a = place(env, env.at_data(-4, 0), env.at_data(4, 0));
    ArrowEditor* ed = edit(env, *a);
    QString asked_title;
    QColor asked_start;
    // Stands in for the colour dialog, recording what it was asked with and answering with a fixed
    // colour, which the record stores as #0080ff.
    ed->choose_color = [&](const QColor& start, const QString& title) {
        asked_title = title;
        asked_start = start;
        return QColor(0, 0x80, 0xff);
    };
    ed->color_btn->click();
    EXPECT_EQ(asked_title, "Cor da Seta");
    EXPECT_EQ(asked_start, QColor(0x8b, 0, 0)) << "dark red";
    EXPECT_EQ(a->color, "#0080ff");
    // The record already has the new colour while the artist keeps the old one until it is
    // rendered again.
    EXPECT_EQ(a->artist->props().color, "darkred");
    // Closing without applying does not take the chosen colour back.
    ed->close();
    testing::idle();
    EXPECT_EQ(a->color, "#0080ff");
    ctrl(env.window.get(), Qt::Key_G);
    EXPECT_EQ(a->artist->props().color, "#0080ff");
}

TEST_F(Arrows, DeleteRemovesTheArrow) {
    ShownWorkspace env;
    env.draw_2d();
    const auto a = place(env, env.at_data(-4, 0), env.at_data(4, 0));
    edit(env, *a)->delete_btn->click();
    testing::idle();
    EXPECT_TRUE(env.ui->arrow_manager->arrows.empty());
    EXPECT_TRUE(env.main_axes().artists_of<figure::ArrowPatch>().empty());
    // The redraw builds from the list, so it would bring the arrow back if only its artist had
    // been removed.
    ctrl(env.window.get(), Qt::Key_G);
    EXPECT_TRUE(env.main_axes().artists_of<figure::ArrowPatch>().empty());
}

TEST_F(Arrows, AnArrowOfAFigureClearedUnderneathIsNoHit) {
    ShownWorkspace env;
    env.draw_2d();
    const auto a = place(env, env.at_data(-4, 0), env.at_data(4, 0));
    // Taken before the figure is cleared, while there are still axes to convert the data point;
    // edit() would do that conversion too late.
    const QPointF middle = env.at_data(0, 0);
    // Clears the figure without going through the manager, whose record then has no drawn arrow to
    // hit.
    env.ui->figure->clear();
    env.canvas().draw();
    env.pointer().double_click(middle);
    EXPECT_EQ(env.ui->arrow_manager->editor(), nullptr);
    EXPECT_EQ(env.ui->arrow_manager->dragged(), nullptr);
}

// The floor corners of a 3D drawing, in device pixels, and the fractions of the axes box there.
QPointF fraction_at(const figure::Axes& ax, QPointF px) { return ax.device_to_axes_fraction(px); }

// The record holds x and y on the floor, at the lower z limit, whereas the artist holds fractions
// of the axes box. Turning the view leaves those fractions alone; render_annotations() projects
// the floor points again and updates them.
TEST_F(Arrows, ThreeDimensionalArrowsLieFlatOnTheFloorAndFollowTheViewAtTheNextDrawing) {
    ShownWorkspace env;
    env.set_type(QStringLiteral("3D Superfície"));
    env.set_expression(QStringLiteral("0*x"));
    env.ui->draw();
    testing::idle();
    // A cast to a reference throws if the axes is not a 3D one, so the test stops here instead of
    // going on with a wrong type.
    auto& ax = dynamic_cast<figure::Axes3D&>(env.main_axes());
    const double zlo = ax.zlim().first;
    // Two points of the floor seen on the screen.
    const QPointF from = ax.project3d(-5, -5, zlo), to = ax.project3d(5, 2, zlo);
    const auto a = place(env, from, to);
    ASSERT_NE(a, nullptr);
    // The clicks are mapped back from the screen to the floor. A pixel there covers a different
    // distance than on the 2D plot, hence the wider tolerance of 0.05.
    EXPECT_NEAR(a->x1, -5, 0.05);
    EXPECT_NEAR(a->y1, -5, 0.05);
    EXPECT_NEAR(a->x2, 5, 0.05);
    EXPECT_NEAR(a->y2, 2, 0.05);
    EXPECT_EQ(a->artist->props().coords, figure::Coords::AxesFraction);
    const QPointF f1 = fraction_at(ax, from), f2 = fraction_at(ax, to);
    EXPECT_NEAR(a->artist->x1(), f1.x(), 0.002);
    EXPECT_NEAR(a->artist->y1(), f1.y(), 0.002);
    EXPECT_NEAR(a->artist->x2(), f2.x(), 0.002);
    EXPECT_NEAR(a->artist->y2(), f2.y(), 0.002);

    ax.rotate_by_drag(120, 0);
    env.canvas().draw();
    EXPECT_NEAR(a->artist->x1(), f1.x(), 1e-12) << "the turned view leaves it in place";
    // The record is unchanged, so the same floor points are projected, now under the turned view.
    env.ui->render_annotations(ax);
    env.canvas().draw();
    const QPointF g1 = fraction_at(ax, ax.project3d(-5, -5, zlo));
    const QPointF g2 = fraction_at(ax, ax.project3d(5, 2, zlo));
    // Guards the checks below: if the view had hardly moved, they would pass with the old
    // fractions too. The shift of 0.02 is well above their 0.003.
    EXPECT_GT(std::abs(g1.x() - f1.x()) + std::abs(g1.y() - f1.y()), 0.02) << "the view did turn";
    EXPECT_NEAR(a->artist->x1(), g1.x(), 0.003);
    EXPECT_NEAR(a->artist->y1(), g1.y(), 0.003);
    EXPECT_NEAR(a->artist->x2(), g2.x(), 0.003);
    EXPECT_NEAR(a->artist->y2(), g2.y(), 0.003);
}

TEST_F(Arrows, AFloorPointOfA3DAxesThatWasNeverDrawnFallsBackToTheRanges) {
    figure::Figure fig;
    auto& ax = fig.add_subplot<figure::Axes3D>(1, 1, 0);
    ax.set_xlim(0, 10);
    ax.set_ylim(-1, 1);
    // With no drawing to project from, the fraction is the position within each range: 2.5 of 0 to
    // 10 gives 0.25, and 0.5 of -1 to 1 gives 1.5 / 2 = 0.75.
    const QPointF f = ArrowManager::_axes_frac_3d(ax, 2.5, 0.5);
    EXPECT_DOUBLE_EQ(f.x(), 0.25);
    EXPECT_DOUBLE_EQ(f.y(), 0.75);
    // Values outside the ranges are clamped to 0 and 1: 20 would give 2.0 and -5 would give -2.0.
    const QPointF outside = ArrowManager::_axes_frac_3d(ax, 20, -5);
    EXPECT_DOUBLE_EQ(outside.x(), 1.0);
    EXPECT_DOUBLE_EQ(outside.y(), 0.0);
}

}  // namespace
}  // namespace velorim::ui
