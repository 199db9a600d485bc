// Limits, z-order, removal, colours and the tight bounding box of the artist model.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <limits>

#include "figure/colors.h"
#include "figure/export.h"
#include "figure/figure.h"
#include "figure/fill_between.h"
#include "figure/legend.h"
#include "figure_reference.h"
#include "base/error.h"

using namespace velorim::figure;
using velorim::figure::testing::doubles;
using velorim::figure::testing::figure_reference;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

TEST(Autoscale, MarginsAndZeroSpansMatchTheReference) {
    // The line-like cases: a line through the two data corners has the same data limits.
    const std::set<std::string> line_cases = {"sine_-10_10", "line_0_1", "single_point_2_3", "single_point_0_0",
                                              "constant_5", "constant_0", "index_x_squares", "exp_0_5",
                                              "two_lines_union", "scatter_0_1", "fill_between"};
    // Counts the cases really compared. If the fixture were missing or its names changed, the loop
    // would skip everything and the test would pass without checking anything.
    int checked = 0;
    for (const auto& c : figure_reference()["autoscale"].toObject()["cases"].toArray()) {
        const QJsonObject cs = c.toObject();
        const std::string name = cs["name"].toString().toStdString();
        if (!line_cases.count(name)) continue;
        Figure fig;
        Axes& ax = fig.add_subplot(1, 1, 0);
        ax.plot(doubles(cs["data_x"]), doubles(cs["data_y"]));
        const auto xlim = doubles(cs["xlim"]);
        const auto ylim = doubles(cs["ylim"]);
        EXPECT_NEAR(ax.xlim().first, xlim[0], 1e-9) << name;
        EXPECT_NEAR(ax.xlim().second, xlim[1], 1e-9) << name;
        EXPECT_NEAR(ax.ylim().first, ylim[0], 1e-9) << name;
        EXPECT_NEAR(ax.ylim().second, ylim[1], 1e-9) << name;
        ++checked;
    }
    // Of the eleven names listed above, at least nine must turn up in the reference.
    EXPECT_GT(checked, 8);
}

TEST(Autoscale, NonFiniteValuesAreIgnoredAndNeverLoop) {
    // Each row holds the data and the limits expected from its finite part plus 5 % on either
    // side. In the first row x spans 0 to 4, so the margin is 0.2, and y spans 1 to 4 without the
    // NaN, so it is 0.15. Without a finite point the limits are 0 to 1. The last row shows that a
    // point counts only as a whole: its y values are finite, but their x is infinite, so y also
    // stays at 0 to 1.
    const struct {
        std::vector<double> x, y;
        double xlo, xhi, ylo, yhi;
    } cases[] = {
        {{0, 1, 2, 3, 4}, {1, 2, kNaN, 4, 3}, -0.2, 4.2, 0.85, 4.15},
        {{0, 1, 2}, {1, kInf, 3}, -0.1, 2.1, 0.9, 3.1},
        {{kNaN, kNaN}, {kNaN, kNaN}, 0.0, 1.0, 0.0, 1.0},
        {{}, {}, 0.0, 1.0, 0.0, 1.0},
        {{-kInf, kInf}, {1, 1}, 0.0, 1.0, 0.0, 1.0},
    };
    for (const auto& c : cases) {
        Figure fig;
        Axes& ax = fig.add_subplot(1, 1, 0);
        ax.plot(c.x, c.y);
        EXPECT_NEAR(ax.xlim().first, c.xlo, 1e-12);
        EXPECT_NEAR(ax.xlim().second, c.xhi, 1e-12);
        EXPECT_NEAR(ax.ylim().first, c.ylo, 1e-12);
        EXPECT_NEAR(ax.ylim().second, c.yhi, 1e-12);
    }
}

TEST(Autoscale, FixedLimitsZeroWidthAndSharing) {
    Figure fig;
    GridOptions grid;
    grid.rows = 2;
    grid.sharex = true;
    auto axs = fig.subplots(grid);
    axs[0]->plot(std::vector<double>{0, 1}, std::vector<double>{0, 1});
    axs[1]->plot(std::vector<double>{-10, 10}, std::vector<double>{5, 6});
    EXPECT_DOUBLE_EQ(axs[0]->xlim().first, axs[1]->xlim().first);
    // The shared x axis covers the data of both plots, -10 to 10; 5 % of that span of 20 is 1,
    // which gives -11.
    EXPECT_NEAR(axs[0]->xlim().first, -11.0, 1e-12);
    EXPECT_NEAR(axs[0]->ylim().second, 1.05, 1e-12);  // y stays its own
    axs[1]->set_xlim(2, 2);                             // a zero-width window widens
    // The window is set on one axes and read through the other. The value 2 is widened by 5 % of
    // itself, 0.1, to each side.
    EXPECT_NEAR(axs[0]->xlim().first, 1.9, 1e-12);
    EXPECT_NEAR(axs[0]->xlim().second, 2.1, 1e-12);
    axs[1]->set_ylim(kNaN, 3);  // ignored
    // One NaN bound makes the whole call void, so the limits still come from the data: 5 to 6 less
    // the margin of 0.05.
    EXPECT_NEAR(axs[1]->ylim().first, 4.95, 1e-12);
    Axes& twin = axs[0]->twinx();
    twin.plot(std::vector<double>{0, 1}, std::vector<double>{100, 200});
    EXPECT_DOUBLE_EQ(twin.xlim().first, axs[0]->xlim().first);
    // The twin shares x but scales y from its own data: 100 to 200 with a margin of 5.
    EXPECT_NEAR(twin.ylim().second, 205.0, 1e-9);
    EXPECT_TRUE(twin.y_on_right());
    // Values equal but for rounding widen like equal ones instead of ticking in their 16th digit.
    Axes& flat = fig.add_axes(Box{0.1, 0.1, 0.3, 0.3});
    // The middle value is the double right after 0.4, so the span is not zero and an exact
    // equality test would miss it.
    flat.plot(std::vector<double>{0, 1, 2}, std::vector<double>{0.4, 0.4 + 5.5e-17, 0.4});
    // The window becomes 0.4 ± 0.02, that is 0.38 to 0.42, and the margin of 5 % of 0.04 adds
    // 0.002 to each side.
    EXPECT_NEAR(flat.ylim().first, 0.378, 1e-9);  // ±5 %, then the margins
    EXPECT_NEAR(flat.ylim().second, 0.422, 1e-9);
}

TEST(Artists, DrawOrderIsZOrderThenInsertion) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    const double z[] = {3, 6, 10, 200, 3, 300, 2, 301};
    std::vector<Artist*> made;
    for (double v : z) {
        LineProps p;
        p.zorder = v;
        // Only the raw pointer is kept, so the axes must hold its own share of each artist once
        // the returned handle is gone.
        made.push_back(ax.plot(std::vector<double>{0}, std::vector<double>{0}, p).get());
    }
    // The lowest z-order, 2, was made seventh and comes first. The two artists with z-order 3 keep
    // the order in which they were added, index 0 before index 4.
    const std::vector<Artist*> want = {made[6], made[0], made[4], made[1], made[2], made[3], made[5], made[7]};
    EXPECT_EQ(ax.draw_order(), want);
}

TEST(Artists, RemoveDetachesAndStaleArtistsAreHarmless) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    auto a = ax.plot(std::vector<double>{0, 1}, std::vector<double>{0, 1}, [] { LineProps p; p.label = "a"; return p; }());
    auto b = ax.plot(std::vector<double>{0, 1}, std::vector<double>{1, 0}, [] { LineProps p; p.label = "b"; return p; }());
    ax.legend(LegendOptions{});
    a->remove();
    EXPECT_EQ(a->axes(), nullptr);
    // A second removal finds no axes and must do nothing.
    a->remove();
    ASSERT_EQ(ax.artists().size(), 1u);
    // The legend was made while both lines were present, so it must follow the axes' current
    // artists instead of keeping a copy of their labels.
    EXPECT_EQ(ax.get_legend()->texts(), std::vector<std::string>{"b"});
    // Clearing drops the axes, so the reference ax must not be used from here on; the handle b
    // stays usable.
    fig.clear();
    EXPECT_EQ(b->axes(), nullptr);
    b->remove();  // the axes is gone: nothing happens
    // The handle keeps the line and its data alive without any axes.
    EXPECT_EQ(b->ydata().size(), 2u);
}

TEST(Artists, DefaultCycleIsTab10) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    // Eleven colours for a cycle of ten: the last repeats the first and checks that the cycle
    // wraps around.
    const char* want[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b",
                          "#e377c2", "#7f7f7f", "#bcbd22", "#17becf", "#1f77b4"};
    for (const char* w : want) {
        EXPECT_EQ(to_hex(ax.plot(std::vector<double>{0}, std::vector<double>{0})->color()), w);
    }
    LineProps red;
    red.color = "red";
    EXPECT_EQ(to_hex(ax.plot(std::vector<double>{0}, std::vector<double>{0}, red)->color()), "#ff0000");
}

TEST(Colors, NamesAndHexCodes) {
    // The rows cover names in any case, surrounding blanks, both spellings of grey, and a hex code
    // of eight digits whose last pair is the alpha: 0x80 is 128. The word none parses as a colour
    // with alpha 0.
    const struct {
        const char* text;
        const char* hex;
        int alpha;
    } good[] = {{"red", "#ff0000", 255},     {"navy", "#000080", 255},   {"crimson", "#dc143c", 255},
                {"DarkRed", "#8b0000", 255}, {"#E74C3C", "#e74c3c", 255}, {" green ", "#008000", 255},
                {"gray", "#808080", 255},    {"grey", "#808080", 255},    {"#ffffff80", "#ffffff", 128},
                {"none", "#000000", 0}};
    for (const auto& g : good) {
        const QColor c = parse_color(g.text);
        EXPECT_EQ(to_hex(c), g.hex) << g.text;
        EXPECT_EQ(c.alpha(), g.alpha) << g.text;
    }
    for (const char* bad : {"", "#12345", "#gggggg", "notacolor", "red blue", "#1234567"}) {
        try {
            parse_color(bad);
            // Reached only when nothing was thrown, which is the failure being looked for.
            ADD_FAILURE() << bad;
        } catch (const velorim::Error& e) {
            EXPECT_NE(std::string(e.what()).find("Cor inválida"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos);
        }
    }
    LineProps p;
    p.color = "vermelho";
    Figure fig;
    EXPECT_THROW(fig.add_subplot(1, 1, 0).plot(std::vector<double>{0}, std::vector<double>{0}, p), velorim::Error);
}

TEST(TightBox, CoversLabelsAndWhatLiesOutsideTheFigure) {
    Figure fig(4.0, 3.0, 100.0);
    Axes& ax = fig.add_subplot(1, 1, 0);
    ax.plot(std::vector<double>{0, 1}, std::vector<double>{0, 1});
    const QRectF plain = fig.tight_bbox(100.0, 0.0);
    const QRectF box = ax.device_box();
    // One pixel is taken off each side so that rounding at the frame does not decide the result.
    EXPECT_TRUE(plain.contains(box.adjusted(1, 1, -1, -1)));
    EXPECT_LT(plain.left(), box.left() - 10.0);   // y tick labels
    EXPECT_GT(plain.bottom(), box.bottom() + 10.0);  // x tick labels
    EXPECT_GT(plain.top(), 0.0);                 // no title: the top margin is cut away
    ax.set_title("Título");
    EXPECT_LT(fig.tight_bbox(100.0, 0.0).top(), box.top() - 10.0);
    TextProps far;
    far.coords = Coords::AxesFraction;
    // The frame starts at 0.125 and is 0.775 of the figure wide, so this text sits at 0.125 + 1.5
    // * 0.775 = 1.2875, or 515 pixels in a figure of 400.
    ax.text(1.5, 0.5, "fora", far);
    EXPECT_GT(fig.tight_bbox(100.0, 0.0).right(), 400.0);
    const QRectF padded = fig.tight_bbox(100.0, 0.1);
    // The pad is in inches: 0.1 inch at 100 dpi is 10 pixels on each side, 20 in total.
    EXPECT_NEAR(padded.width() - fig.tight_bbox(100.0, 0.0).width(), 20.0, 1e-6);
    Figure empty(4.0, 3.0, 100.0);
    // With nothing to enclose, the box falls back to the full figure, 4 by 3 inches at 100 dpi.
    EXPECT_EQ(empty.tight_bbox(100.0), QRectF(0, 0, 400, 300));
}

TEST(TightBox, ContentFarBeyondTheFigureIsCutAtAnInchOutside) {
    // A title of a thousand characters spans tens of thousands of pixels: the exported image
    // stays within one inch of the figure on every side (plus the pad).
    Figure fig(4.0, 3.0, 100.0);
    Axes& ax = fig.add_subplot(1, 1, 0);
    ax.plot(std::vector<double>{0, 1}, std::vector<double>{0, 1});
    ax.set_title(std::string(1000, 'M'));
    const QRectF box = fig.tight_bbox(100.0, 0.1);
    // One inch is 100 pixels and the pad adds 10 outside the cut, so the box runs from -110 to 400
    // + 110 = 510.
    EXPECT_NEAR(box.left(), -110.0, 1e-6);
    EXPECT_NEAR(box.right(), 510.0, 1e-6);
    const QImage image = render_image(fig, 300.0, true, 0.1);
    // The width is 4 inches, one more on either side and twice the pad; the extra pixel allows for
    // rounding up to whole pixels.
    EXPECT_LE(image.width(), (4 + 2 + 0.2) * 300 + 1);
    EXPECT_LE(image.height(), (3 + 2 + 0.2) * 300 + 1);
}

TEST(TightBox, ScalesWithResolution) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    ax.plot(std::vector<double>{0, 1}, std::vector<double>{0, 1});
    ax.set_xlabel("x");
    const QRectF at100 = fig.tight_bbox(100.0, 0.1);
    const QRectF at300 = fig.tight_bbox(300.0, 0.1);
    // The pad is given in inches, so it grows with the resolution like the rest and does not
    // disturb the ratio.
    EXPECT_NEAR(at300.width() / at100.width(), 3.0, 0.02);
    EXPECT_NEAR(at300.height() / at100.height(), 3.0, 0.02);
}

TEST(Layout, GridCellsFollowRatiosAndGaps) {
    // Boxes as matplotlib's gridspec places them with the default subplot frame.
    const struct {
        int rows, cols, index;
        std::vector<double> height_ratios;
        double x0, y0, w, h;
    } cases[] = {
        {1, 1, 0, {}, 0.125, 0.11, 0.775, 0.77},
        {2, 1, 0, {}, 0.125, 0.53, 0.775, 0.35},
        {2, 1, 1, {}, 0.125, 0.11, 0.775, 0.35},
        {1, 2, 1, {}, 0.547727272727, 0.11, 0.352272727273, 0.77},
        {2, 1, 0, {3, 1}, 0.125, 0.355, 0.775, 0.525},
        {2, 1, 1, {3, 1}, 0.125, 0.11, 0.775, 0.175},
    };
    // The rows use a lower left origin, while index 0 is the top row. Two rows share 0.77 with a
    // gap of 0.2 of a row: 0.77 / 2.2 = 0.35 each, a gap of 0.07, and the upper one at 0.11 + 0.35
    // + 0.07 = 0.53. Ratios 3 to 1 split the same 0.7 into 0.525 and 0.175 and leave the gap
    // alone.
    for (const auto& c : cases) {
        Figure fig;
        GridOptions g;
        g.rows = c.rows;
        g.cols = c.cols;
        g.height_ratios = c.height_ratios;
        const Box b = fig.subplot_box(g, c.index);
        EXPECT_NEAR(b.x0, c.x0, 1e-9);
        EXPECT_NEAR(b.y0, c.y0, 1e-9);
        EXPECT_NEAR(b.width, c.w, 1e-9);
        EXPECT_NEAR(b.height, c.h, 1e-9);
    }
    Figure fig;
    GridOptions g;
    g.rows = 2;
    auto axs = fig.subplots(g);
    Axes& twin = axs[0]->twinx();
    SubplotParams p;
    p.hspace = 0.0;
    fig.set_subplot_params(p);
    // Without a gap each row is 0.385 high, so the upper one starts at 0.11 + 0.385 = 0.495. Axes
    // that already exist move, and a twin moves with its partner.
    EXPECT_NEAR(axs[0]->position().y0, 0.495, 1e-9);
    EXPECT_NEAR(twin.position().y0, 0.495, 1e-9);
}

TEST(Artists, FixedTicksWithCategoryLabels) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    ax.plot(std::vector<double>{0, 1, 2}, std::vector<double>{3, 1, 2});
    QImage probe(1, 1, QImage::Format_RGB32);
    RenderContext ctx(nullptr, &probe, 100.0, 1000.0, 700.0);
    ax.set_xticks({0, 1, 2}, {"A", "B", "C"});
    EXPECT_EQ(ax.xticks(ctx).labels, (std::vector<std::string>{"A", "B", "C"}));
    ax.set_xticks({0, 0.5, 1.0});
    // Labels made from the values share one number of decimals, so 0 is written as 0.0 beside 0.5.
    // The category labels from the earlier call must not linger.
    EXPECT_EQ(ax.xticks(ctx).labels, (std::vector<std::string>{"0.0", "0.5", "1.0"}));
    ax.set_xticks({});
    // An empty list does not leave the axis without ticks: there is still a first one, at 0.
    EXPECT_EQ(ax.xticks(ctx).values.front(), 0.0);
    EXPECT_EQ(ax.artists_of<Line2D>().size(), 1u);
    EXPECT_TRUE(ax.artists_of<FillBetween>().empty());
}
