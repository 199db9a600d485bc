// Turning a 3D view with the mouse on the canvas, and the toolbar's home turning it back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <cmath>

#include "figure/axes3d.h"
#include "figure/figure.h"
#include "figure/surface3d.h"
#include "figure/widgets/figure_canvas.h"
#include "figure/widgets/navigation_toolbar.h"
#include "fields_samples.h"

namespace velorim::figure {
namespace {

TEST(Axes3DCanvas, LeftDragRotatesAndHomeRestoresTheView) {
    Figure fig(5.0, 4.0, 100.0);
    auto& ax = fig.add_subplot<Axes3D>(1, 1, 0);
    plot_surface(ax, testing::sample_grid(20, -1, 1, [](double x, double y) { return x * y; }));
    ax.view_init(30, 250);
    FigureCanvas canvas(fig);
    NavigationToolbar bar(canvas);
    canvas.resize(500, 400);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    canvas.draw();
    const QPoint start = ax.device_box().center().toPoint();
    const QPoint end = start + QPoint(60, -30);
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(end), QPointF(canvas.mapToGlobal(end)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&canvas, &move);
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, end);
    // Right drags turn the azimuth down, upward drags lower the elevation.
    EXPECT_LT(std::remainder(ax.azim() - 250.0, 360.0), -1.0);
    EXPECT_LT(ax.elev(), 30.0 - 1.0);
    bar.home();
    EXPECT_DOUBLE_EQ(ax.elev(), 30.0);
    EXPECT_NEAR(std::remainder(ax.azim() - 250.0, 360.0), 0.0, 1e-12);
}

}  // namespace
}  // namespace velorim::figure
