// The canvas widget and its toolbar, driven offscreen with QTest.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

#include "figure/figure.h"
#include "figure/legend.h"
#include "figure/widgets/figure_canvas.h"
#include "figure/widgets/navigation_toolbar.h"
#include "support/gallery_output.h"

using namespace velorim::figure;

namespace {

// Shows a 500 by 400 canvas, the size of a 5 by 4 inch figure at 100 dpi, with one axes running
// from 0 to 10 both ways. The canvas refers to fig and is declared after it, so it is destroyed
// first; ax belongs to fig.
struct CanvasFixture : ::testing::Test {
    Figure fig{5.0, 4.0, 100.0};
    Axes* ax = nullptr;
    std::unique_ptr<FigureCanvas> canvas;
    std::vector<CanvasEvent> events;

    void SetUp() override {
        ax = &fig.add_subplot(1, 1, 0);
        ax->set_xlim(0, 10);
        ax->set_ylim(0, 10);
        canvas = std::make_unique<FigureCanvas>(fig);
        canvas->resize(500, 400);
        canvas->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
        // Lays out the axes now, because at() needs their place on the canvas before a test sends
        // its first mouse event.
        canvas->draw();
    }
    // Returns the connection number, which a test needs if it wants to disconnect again.
    int record(CanvasEventType t) {
        return canvas->connect_event(t, [this](const CanvasEvent& e) { events.push_back(e); });
    }
    // Rounds to whole pixels. The axes are 387.5 pixels wide for 10 units, so half a pixel is
    // about 0.013 units, well within the 0.05 that the tests allow.
    QPoint at(double x, double y) const { return ax->project(x, y).toPoint(); }
};

}  // namespace

TEST_F(CanvasFixture, MouseEventsCarryAxesAndDataCoordinates) {
    record(CanvasEventType::ButtonPress);
    const int release = record(CanvasEventType::ButtonRelease);
    QTest::mouseClick(canvas.get(), Qt::RightButton, Qt::NoModifier, at(2, 7));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, CanvasEventType::ButtonPress);
    // Buttons are numbered as in matplotlib: 1 is left and 3 is right.
    EXPECT_EQ(events[0].button, 3);
    EXPECT_EQ(events[0].inaxes, ax);
    EXPECT_NEAR(*events[0].xdata, 2.0, 0.05);
    EXPECT_NEAR(*events[0].ydata, 7.0, 0.05);
    EXPECT_FALSE(events[0].dblclick);
    canvas->disconnect_event(release);
    events.clear();
    QTest::mouseDClick(canvas.get(), Qt::LeftButton, Qt::NoModifier, at(5, 5));
    // A double click can deliver more than one event, so only the last is required to carry the
    // flag.
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(events.back().dblclick);
    EXPECT_EQ(events.back().button, 1);
    for (const auto& e : events) EXPECT_NE(e.type, CanvasEventType::ButtonRelease);
    events.clear();
    // The axes begin 62.5 pixels from the left edge, so this click hits the figure but no axes,
    // and the event carries no data coordinates.
    QTest::mouseClick(canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));  // margin
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].inaxes, nullptr);
    EXPECT_FALSE(events[0].xdata.has_value());
}

TEST_F(CanvasFixture, PickEventsNameTheTopmostPickableArtist) {
    auto line = ax->plot(std::vector<double>{0, 10}, std::vector<double>{5, 5});
    auto over = ax->plot(std::vector<double>{0, 10}, std::vector<double>{5, 5});
    line->set_pick_radius_pt(8);
    over->set_pick_radius_pt(8);
    over->set_zorder(10);
    canvas->draw();
    record(CanvasEventType::Pick);
    // Both lines are in reach: 8 points at 100 dpi are about 11 pixels and the click is 6 off. The
    // higher z-order has to settle it, with one event instead of two.
    QTest::mouseClick(canvas.get(), Qt::LeftButton, Qt::NoModifier, at(3, 5) + QPoint(0, 6));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].artist, over.get());
    events.clear();
    // Three units up are about 92 pixels, far outside the pick radius.
    QTest::mouseClick(canvas.get(), Qt::LeftButton, Qt::NoModifier, at(3, 8));
    EXPECT_TRUE(events.empty());
}

TEST_F(CanvasFixture, DrawIdleCoalescesRedraws) {
    const int before = canvas->redraw_count();
    for (int i = 0; i < 20; ++i) canvas->draw_idle();
    // Nothing may be drawn inside the calls themselves; the one redraw happens once the event loop
    // runs.
    EXPECT_EQ(canvas->redraw_count(), before);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(canvas->redraw_count(), before + 1);
}

TEST_F(CanvasFixture, EnterAndEscapeReachSubscribers) {
    record(CanvasEventType::KeyPress);
    QTest::keyClick(canvas.get(), Qt::Key_Return);
    QTest::keyClick(canvas.get(), Qt::Key_Escape);
    QTest::keyClick(canvas.get(), Qt::Key_Enter);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].key, "enter");
    EXPECT_EQ(events[1].key, "escape");
    EXPECT_EQ(events[2].key, "enter");
}

TEST_F(CanvasFixture, ResizingTheWidgetResizesTheFigure) {
    canvas->resize(800, 300);
    QApplication::processEvents();
    EXPECT_NEAR(fig.width_in(), 8.0, 1e-9);
    EXPECT_NEAR(fig.height_in(), 3.0, 1e-9);
    canvas->draw();
    // The axes keep their fraction of the figure, 0.775 of its width, at the new size.
    EXPECT_NEAR(ax->device_box().width(), 0.775 * 800, 1e-6);
}

TEST_F(CanvasFixture, ASlowFigureIsShownScaledUntilTheResizeSettles) {
    struct Case {
        double slow_ms;
        bool scaled_while_resizing;
    };
    // The threshold decides what counts as slow: at 0 every rendering does, at 1e9 milliseconds
    // none does.
    for (const Case& c : {Case{0.0, true}, Case{1e9, false}}) {
        canvas->set_slow_render_ms(c.slow_ms);
        canvas->resize(500, 400);
        canvas->draw();
        // Lets a settle timer started by the resize above run out, so that its redraw is not
        // counted later.
        QTest::qWait(FigureCanvas::RESIZE_SETTLE_MS + 100);
        const int before = canvas->redraw_count();
        canvas->resize(700, 300);
        // Grabbing paints the widget at once, before the settle time has passed, and so shows what
        // a user sees in the middle of a resize.
        const QImage shown = canvas->grab().toImage();
        EXPECT_EQ(shown.size(), QSize(700, 300));
        if (c.scaled_while_resizing) {
            EXPECT_EQ(canvas->redraw_count(), before) << "the old rendering, scaled";
            EXPECT_EQ(canvas->rendered().size(), QSize(500, 400));
        } else {
            EXPECT_EQ(canvas->redraw_count(), before + 1) << "a fast figure follows every size";
        }
        QTest::qWait(FigureCanvas::RESIZE_SETTLE_MS + 100);
        QApplication::processEvents();
        // Both kinds of figure end with a true rendering at the final size, not a scaled one.
        EXPECT_EQ(canvas->rendered().size(), QSize(700, 300)) << c.slow_ms;
        EXPECT_NEAR(ax->device_box().width(), 0.775 * 700, 1e-6);
    }
}

TEST_F(CanvasFixture, ToolbarZoomBackForwardHomeAndPan) {
    NavigationToolbar bar(*canvas);
    for (const char* name : {"home", "back", "forward", "pan", "zoom", "subplots", "save"}) {
        ASSERT_NE(bar.action(name), nullptr) << name;
        EXPECT_FALSE(bar.action(name)->toolTip().isEmpty());
    }
    bar.set_zoom_mode(true);
    QTest::mousePress(canvas.get(), Qt::LeftButton, Qt::NoModifier, at(2, 2));
    QTest::mouseMove(canvas.get(), at(4, 6));
    // The event is built by hand to state that the left button is held, which makes the move a
    // drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(at(6, 8)), QPointF(canvas->mapToGlobal(at(6, 8))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas.get(), &move);
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, Qt::NoModifier, at(6, 8));
    // The new limits are the corners of the press and the release, (2, 2) and (6, 8); the stop at
    // (4, 6) leaves no trace.
    EXPECT_NEAR(ax->xlim().first, 2.0, 0.05);
    EXPECT_NEAR(ax->xlim().second, 6.0, 0.05);
    EXPECT_NEAR(ax->ylim().first, 2.0, 0.05);
    EXPECT_NEAR(ax->ylim().second, 8.0, 0.05);
    bar.back();
    EXPECT_NEAR(ax->xlim().second, 10.0, 1e-9);
    bar.forward();
    EXPECT_NEAR(ax->xlim().second, 6.0, 0.05);
    bar.home();
    EXPECT_NEAR(ax->xlim().first, 0.0, 1e-9);
    bar.set_pan_mode(true);
    // Pan and zoom exclude each other, so turning one on releases the other.
    EXPECT_FALSE(bar.action("zoom")->isChecked());
    QTest::mousePress(canvas.get(), Qt::LeftButton, Qt::NoModifier, at(5, 5));
    QMouseEvent drag(QEvent::MouseMove, QPointF(at(6, 5)), QPointF(canvas->mapToGlobal(at(6, 5))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas.get(), &drag);
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, Qt::NoModifier, at(6, 5));
    // The data follows the pointer: a drag of one unit to the right shifts the window to start at
    // -1, and y stays put.
    EXPECT_NEAR(ax->xlim().first, -1.0, 0.05);
    EXPECT_NEAR(ax->ylim().first, 0.0, 0.05);
    EXPECT_TRUE(bar.readout().contains("x="));
}

TEST(CanvasGallery, CanvasWithToolbarScreenshot) {
    Figure fig(8.0, 5.0, 100.0);
    Axes& ax = fig.add_subplot(1, 1, 0);
    std::vector<double> x, y;
    for (int i = 0; i < 200; ++i) {
        x.push_back(i * 0.05);
        y.push_back(std::sin(i * 0.05));
    }
    LineProps p;
    p.label = "sin(x)";
    ax.plot(x, y, p);
    ax.legend(LegendOptions{});
    // Declared after fig, so the window and the canvas it owns are gone before the figure is.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* canvas = new FigureCanvas(fig, &window);
    auto* bar = new NavigationToolbar(*canvas, &window);
    layout->addWidget(canvas);
    layout->addWidget(bar);
    window.resize(800, 560);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseMove(canvas, ax.project(5, 0.5).toPoint());
    // No button is held here: plain hovering has to be enough to fill the readout.
    QMouseEvent move(QEvent::MouseMove, ax.project(5, 0.5), canvas->mapToGlobal(ax.project(5, 0.5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QApplication::processEvents();
    EXPECT_TRUE(bar->readout().startsWith("x=5"));
    EXPECT_TRUE(window.grab().save(QString::fromStdString(velorim::test_support::output_path("gallery/canvas_toolbar.png"))));
}
