// The canvas while something is dragged: the figure without the moving artists stays as the
// background, and frames paint only the moving artists over it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "figure/figure.h"
#include "figure/widgets/figure_canvas.h"

using namespace velorim::figure;

namespace {

// The figure is 5 × 4 at 100 dots per unit, which is the 500 × 400 pixels the canvas is resized
// to. The red line lies flat at y = 2 and the blue one at y = 5, so the colour of a single pixel
// tells which artists are in the image. The canvas is declared after the figure and so is
// destroyed before it.
struct Animation : ::testing::Test {
    Figure fig{5.0, 4.0, 100.0};
    Axes* ax = nullptr;
    std::unique_ptr<FigureCanvas> canvas;
    std::shared_ptr<Line2D> still, moving;

    void SetUp() override {
        ax = &fig.add_subplot(1, 1, 0);
        ax->set_xlim(0, 10);
        ax->set_ylim(0, 10);
        LineProps red;
        red.color = "#ff0000";
        red.linewidth_pt = 4;
        LineProps blue = red;
        blue.color = "#0000ff";
        still = ax->plot(std::vector<double>{0, 10}, std::vector<double>{2, 2}, red);
        moving = ax->plot(std::vector<double>{0, 10}, std::vector<double>{5, 5}, blue);
        canvas = std::make_unique<FigureCanvas>(fig);
        canvas->resize(500, 400);
        canvas->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
        canvas->draw();
    }
    // Rounding to the nearest pixel stays on a line: 4 pt at 100 dpi is about 5.6 px thick.
    QRgb pixel(double x, double y) const { return canvas->rendered().pixel(ax->project(x, y).toPoint()); }
    // Several passes, since handling one event may post another.
    static void idle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
};

constexpr QRgb RED = 0xffff0000, BLUE = 0xff0000ff, WHITE = 0xffffffff;

TEST_F(Animation, FramesPaintTheMovingArtistOverTheKeptBackground) {
    EXPECT_EQ(pixel(5, 5), BLUE);
    const int full = canvas->redraw_count();
    canvas->start_animation({moving});
    EXPECT_TRUE(canvas->animating());
    EXPECT_EQ(pixel(5, 5), BLUE) << "the first frame shows it where it is";
    moving->set_ydata({7, 7});
    const int frames = canvas->frame_count();
    canvas->draw_idle();
    idle();
    EXPECT_EQ(canvas->frame_count(), frames + 1);
    // One full redraw for the background at the start, none for the frame: the moved curve alone
    // costs no whole draw.
    EXPECT_EQ(canvas->redraw_count(), full + 1) << "only the background was drawn whole";
    EXPECT_EQ(pixel(5, 7), BLUE);
    EXPECT_EQ(pixel(5, 5), WHITE) << "the background does not hold the moving curve";
    EXPECT_EQ(pixel(5, 2), RED);
    EXPECT_TRUE(moving->visible());
    canvas->stop_animation();
    idle();
    EXPECT_FALSE(canvas->animating());
    // Stopping costs one more full redraw, which puts the curve back among the others at its new
    // height.
    EXPECT_EQ(canvas->redraw_count(), full + 2);
    EXPECT_EQ(pixel(5, 7), BLUE);
    EXPECT_EQ(pixel(5, 5), WHITE);
}

TEST_F(Animation, AnArtistTakenAwayMeanwhileIsSkipped) {
    canvas->start_animation({moving});
    // First the artist leaves the axes while the fixture still holds it, then the fixture's own
    // reference goes too; a frame must survive both.
    moving->remove();
    canvas->draw_idle();
    idle();
    EXPECT_EQ(pixel(5, 5), WHITE);
    moving.reset();
    canvas->draw_idle();
    idle();
    EXPECT_EQ(pixel(5, 2), RED);
    fig.clear();
    canvas->draw();  // a full draw while animating draws the background anew
    // Read at the centre of the 500 × 400 image and not through pixel(), which needs the axes that
    // clear() took away.
    EXPECT_EQ(canvas->rendered().pixel(250, 200), WHITE);
    canvas->stop_animation();
}

TEST_F(Animation, AResizeWhileAnimatingLaysTheBackgroundOutAgain) {
    canvas->start_animation({moving});
    canvas->resize(300, 300);
    idle();
    // Unlike an update request, repaint() paints before it returns, so the image read next has the
    // new size.
    canvas->repaint();
    EXPECT_EQ(canvas->rendered().width(), 300);
    EXPECT_EQ(pixel(5, 5), BLUE);
    EXPECT_EQ(pixel(5, 2), RED);
    canvas->stop_animation();
}

}  // namespace
