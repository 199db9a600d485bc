// What a new user meets first: every text and line of a dark figure in the light foreground
// (polar, the derivative's twin axis, mosaics), a cleared figure back on white, the polar grid's
// style, and the first 3D view from azimuth 250.
#include "test_plot_ui_support.h"

#include "figure/axes3d.h"
#include "figure/figure.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace velorim::ui {
namespace {

using testing::OpenEnvironment;

class ThemeAndView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

QImage rendered(figure::Figure& fig) {
    QImage image(1000, 700, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    fig.render(painter, 1000, 700, 100);
    return image;
}

// Pixels of black text or lines: nothing on a dark figure should be drawn that dark.
int near_black_pixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 20 && c.green() < 20 && c.blue() < 20) ++count;
        }
    }
    return count;
}

TEST_F(ThemeAndView, ADarkFigureHasNoBlackTextOrLineAnywhere) {
    struct Case {
        const char* what;
        const char* type;
        const char* expression;
        const char* derivative;
    };
    const Case cases[] = {
        {"polar", "Polar", "1+cos(x)", nullptr},
        {"twin d/dx", "2D", "sin(x)", "show_derivative_theo"},
        {"mosaic", "2D", "mosaic(2,2, sin(x), Polar:1+cos(x), Contour:x*y, 3D Superficie:x*y)", nullptr},
        {"3D", "3D Superfície", "x*y", nullptr},
    };
    for (const Case& c : cases) {
        for (bool dark : {false, true}) {
            OpenEnvironment env;
            env.tick("dark_mode", dark);
            env.tick("show_colorbar", false);
            if (c.derivative) env.tick(c.derivative);
            env.set_type(c.type);
            env.set_expression(c.expression);
            env.ui->draw();
            ASSERT_TRUE(env.dialogs.errors.empty()) << c.what;
            const int black = near_black_pixels(rendered(*env.ui->figure));
            // The light figure shows the same texts in black: the count is a real measure.
            if (dark) {
                EXPECT_EQ(black, 0) << c.what;
            } else {
                EXPECT_GT(black, 200) << c.what;
            }
        }
    }
}

TEST_F(ThemeAndView, ClearingAndALightMosaicAfterADarkFigureBringBackTheWhiteFace) {
    OpenEnvironment env;
    env.tick("dark_mode");
    env.ui->draw();
    EXPECT_EQ(env.ui->figure->facecolor(), QColor("#1a1a2e"));
    env.ui->_clear_canvas();
    EXPECT_EQ(env.ui->figure->facecolor(), QColor("white"));

    env.ui->draw();
    env.tick("dark_mode", false);
    env.set_expression("mosaic(1,2, sin(x), cos(x))");
    env.ui->draw();
    EXPECT_EQ(env.ui->figure->facecolor(), QColor("white"));
    for (const auto& ax : env.axes()) {
        EXPECT_EQ(ax->title_color(), QColor("black"));
        EXPECT_EQ(ax->xaxis().label_color, QColor("black"));
    }
}

TEST_F(ThemeAndView, ThePolarGridFollowsTheGridBox) {
    struct Case {
        bool grid;
        const char* linestyle;
        double alpha;
    };
    for (const Case& c : {Case{true, "--", 0.5}, Case{false, ":", 0.4}}) {
        OpenEnvironment env;
        env.tick("show_grid", c.grid);
        env.tick("dark_mode");
        env.set_type("Polar");
        env.ui->draw();
        const auto& grid = env.axes()[0]->grid();
        EXPECT_TRUE(grid.visible);
        EXPECT_EQ(grid.linestyle, c.linestyle);
        EXPECT_DOUBLE_EQ(grid.alpha, c.alpha);
        EXPECT_EQ(grid.color, QColor("white"));
    }
}

TEST_F(ThemeAndView, TheFirstSurfaceIsSeenFromAzimuth250AndElevation30) {
    OpenEnvironment env;
    env.set_type("3D Superfície");
    env.ui->draw();
    auto* ax = dynamic_cast<figure::Axes3D*>(env.axes()[0].get());
    ASSERT_NE(ax, nullptr);
    // The axes keeps azimuths within a half turn either way: 250 is −110 there.
    EXPECT_NEAR(std::remainder(ax->azim() - 250.0, 360.0), 0.0, 1e-9) << ax->azim();
    EXPECT_DOUBLE_EQ(ax->elev(), 30.0);
}

}  // namespace
}  // namespace velorim::ui
