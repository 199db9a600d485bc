// Labels and style applied to the main axes from the panel.
#include "test_plot_ui_support.h"

#include "figure/axes3d.h"
#include "figure/legend.h"

namespace velorim::ui {
namespace {

using testing::OpenEnvironment;

// Needs only the application object, since these tests draw and inspect the figure without saving
// anything.
class Styling : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

TEST_F(Styling, FontSizesFollowTheBaseSize) {
    OpenEnvironment env;
    env.set_text("title_entry", "T");
    env.set_text("xlabel_entry", "x");
    env.set_text("ylabel_entry", "y");
    env.set_expression("sin(x); cos(x)");
    env.ui->draw();
    figure::Axes& ax = *env.axes()[0];
    EXPECT_EQ(ax.title(), "T");
    // With the font slider untouched, sizes go down in steps of two points: 16 for the title, 14
    // for the axis label and 12 for the tick labels. The legend does not join in, having its own
    // slider.
    EXPECT_EQ(ax.title_size_pt(), 16.0);
    EXPECT_EQ(ax.title_pad_pt(), 10.0);
    EXPECT_EQ(ax.xaxis().label, "x");
    EXPECT_EQ(ax.xaxis().label_font_pt, 14.0);
    EXPECT_EQ(ax.yaxis().label_size_pt, 12.0);
    ASSERT_NE(ax.get_legend(), nullptr);
    EXPECT_EQ(ax.get_legend()->options().fontsize_pt, 10.0) << "the panel's legend size";
}

// Draws twice with opposite settings. The second half shows that each draw styles the axes from
// the current controls, so nothing dark remains once the box is unticked.
TEST_F(Styling, DarkThemeOpenFrameAndGrid) {
    OpenEnvironment env;
    env.tick("dark_mode");
    env.ui->draw();
    figure::Axes& ax = *env.axes()[0];
    EXPECT_EQ(ax.facecolor(), QColor("#1a1a2e"));
    EXPECT_EQ(env.ui->figure->facecolor(), QColor("#1a1a2e"));
    EXPECT_EQ(ax.xaxis().tick_color, QColor("white"));
    EXPECT_EQ(ax.spine("left").color, QColor("white"));
    EXPECT_EQ(ax.title_color(), QColor("white")) << "black text would vanish on the dark face";
    EXPECT_EQ(ax.xaxis().axis_label_color, QColor("white"));
    EXPECT_FALSE(ax.spine("top").visible);
    EXPECT_FALSE(ax.spine("right").visible);
    EXPECT_TRUE(ax.spine("left").visible);
    EXPECT_FALSE(ax.grid().visible);

    env.tick("box_style");
    env.tick("show_grid");
    env.tick("dark_mode", false);
    env.ui->draw();
    // Fetched again after the second draw, as the earlier reference belongs to the axes of the
    // first.
    figure::Axes& boxed = *env.axes()[0];
    EXPECT_TRUE(boxed.spine("top").visible);
    EXPECT_TRUE(boxed.grid().visible);
    EXPECT_EQ(boxed.grid().linestyle, "--");
    EXPECT_EQ(boxed.grid().alpha, 0.5);
    EXPECT_EQ(boxed.facecolor(), QColor("white"));
}

// The label text and the hidden tick labels are set on purpose to show that polar axes ignore
// both. The grid appears although its box was never ticked.
TEST_F(Styling, PolarKeepsItsFrameGetsADottedGridAndNoAxisLabels) {
    OpenEnvironment env;
    env.set_type("Polar");
    env.set_text("xlabel_entry", "ângulo");
    env.tick("show_x_labels", false);
    env.ui->draw();
    figure::Axes& ax = *env.axes()[0];
    EXPECT_TRUE(ax.grid().visible);
    EXPECT_EQ(ax.grid().linestyle, ":");
    EXPECT_EQ(ax.grid().alpha, 0.4);
    EXPECT_EQ(ax.xaxis().label, "");
    EXPECT_TRUE(ax.xaxis().labels_visible);
    EXPECT_TRUE(ax.spine("left").visible);
}

TEST_F(Styling, LegendOnlyWithLabelledArtistsAndHiddenOnRequest) {
    OpenEnvironment env;
    env.set_type("Contourf");
    env.ui->draw();
    // A filled contour brings no labelled artist, so no legend is made at all. That differs from
    // the hidden legend below, which exists with its options applied but is not visible.
    EXPECT_EQ(env.axes()[0]->get_legend(), nullptr);
    env.set_type("2D");
    env.tick("show_legend", false);
    env.tick("legend_shadow_cb");
    env.tick("legend_frame_cb", false);
    env.set_text("legend_position", "lower left");
    env.ui->draw();
    figure::Legend* legend = env.axes()[0]->get_legend();
    ASSERT_NE(legend, nullptr);
    EXPECT_FALSE(legend->visible());
    EXPECT_TRUE(legend->pickable());
    EXPECT_EQ(legend->options().loc, "lower left");
    EXPECT_TRUE(legend->options().shadow);
    EXPECT_FALSE(legend->options().frameon);
}

// Goes through a valid window, a bad y bound and polar axes in one environment, so each step
// starts with the texts left by the one before.
TEST_F(Styling, FixedWindowCropsOnlyPlainAxes) {
    OpenEnvironment env;
    env.tick("fix_axis_window");
    env.set_text("xmin", "-1");
    env.set_text("xmax", "1");
    env.set_text("ymin", "-2");
    env.set_text("ymax", "2");
    env.set_expression("10*x");
    env.ui->draw();
    EXPECT_EQ(env.axes()[0]->xlim(), std::make_pair(-1.0, 1.0));
    EXPECT_EQ(env.axes()[0]->ylim(), std::make_pair(-2.0, 2.0));

    env.set_text("ymax", "muito");
    env.ui->draw();
    EXPECT_EQ(env.axes()[0]->xlim(), std::make_pair(-1.0, 1.0)) << "x set before the bad y bound";
    // Within -1 to 1 the line would reach only 10. A limit above 50 shows that the curve was
    // computed over a wider range than the x window on view.
    EXPECT_GT(env.axes()[0]->ylim().second, 50.0) << "y left as drawn over the fallback window";

    env.set_type("Polar");
    env.ui->draw();
    // The x bounds are still -1 and 1 here, and the step above showed that plain axes take them
    // even with the bad y bound.
    EXPECT_NE(env.axes()[0]->xlim(), std::make_pair(-1.0, 1.0)) << "polar axes are not cropped";
}

TEST_F(Styling, TickLabelVisibilityOnPlainAxes) {
    OpenEnvironment env;
    env.tick("show_x_labels", false);
    env.ui->draw();
    EXPECT_FALSE(env.axes()[0]->xaxis().labels_visible);
    EXPECT_TRUE(env.axes()[0]->yaxis().labels_visible);
}

TEST_F(Styling, TickLabelVisibilityOnThreeDAxes) {
    OpenEnvironment env;
    env.set_type("3D Superfície");
    env.tick("show_y_labels", false);
    env.tick("show_z_labels", false);
    env.ui->draw();
    // The cast gives null when the drawn axes are not three-dimensional, and the check below stops
    // the test before they are used.
    auto* ax3 = dynamic_cast<figure::Axes3D*>(env.axes()[0].get());
    ASSERT_NE(ax3, nullptr);
    EXPECT_TRUE(ax3->axis_style(0).labels_visible);
    // Axis styles are indexed 0, 1 and 2 for x, y and z, matching the two boxes unticked above.
    EXPECT_FALSE(ax3->axis_style(1).labels_visible);
    EXPECT_FALSE(ax3->axis_style(2).labels_visible);
}

}  // namespace
}  // namespace velorim::ui
