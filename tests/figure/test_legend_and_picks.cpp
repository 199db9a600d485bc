// Legend placement ("best" and the fixed spots) and hit tests with pick tolerance.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "figure/arrow_patch.h"
#include "figure/export.h"
#include "figure/figure.h"
#include "figure/legend.h"
#include "figure/legend_best.h"
#include "figure_reference.h"
#include "support/samples.h"

using namespace velorim::figure;
using velorim::figure::testing::doubles;
using velorim::figure::testing::figure_reference;

namespace {

using velorim::test_support::linspace;

// Fills a horizontal band densely: the swing of 0.23 keeps centre 0.25 within 0.02–0.48 and centre
// 0.75 within 0.52–0.98, so each stays in its own half of a 0–1 axis. One period is about 0.157 in
// x, or some 16 samples at the step of 0.01 used below.
std::vector<double> zigzag(const std::vector<double>& x, double centre) {
    std::vector<double> y;
    for (double v : x) y.push_back(centre + 0.23 * std::sin(40.0 * v));
    return y;
}

// Lays the figure out as a 100 dpi canvas of its size would.
void lay_out(Figure& fig) { render_image(fig, fig.dpi()); }

LineProps labelled(const char* label) {
    LineProps p;
    p.label = label;
    return p;
}

}  // namespace

TEST(LegendPlacement, FixedSpotsMatchTheReferenceBoxes) {
    // Qt measures y downwards from the top and the reference upwards from the bottom of a 700 px
    // canvas. An axes box that starts 77 px above the bottom and is 539 px high therefore has its
    // top at 84 and its bottom edge at 623.
    const QRectF axes_box(125.0, 700.0 - 77.0 - 539.0, 775.0, 539.0);
    // 0.5 of a 10 pt font, turned into pixels at 100 dpi: about 6.94 px between the legend and the
    // axes edge.
    const double pad = 0.5 * 10.0 * 100.0 / 72.0;
    const QJsonObject first = figure_reference()["legend_best"].toObject()["cases"].toArray()[0].toObject();
    for (const auto& c : first["candidates"].toArray()) {
        const QJsonObject cand = c.toObject();
        const auto ref = doubles(cand["box_px"]);  // x0, y0 from the bottom, w, h
        // The size is taken from the reference itself, so only the position is under test and font
        // differences cannot disturb it.
        const QRectF got = legend_box_at(cand["code"].toInt(), axes_box, QSizeF(ref[2], ref[3]), pad);
        EXPECT_NEAR(got.left(), ref[0], 1e-6) << cand["name"].toString().toStdString();
        // Flips the lower edge back to a distance from the bottom. A box on the lower edge ends
        // near 623 - 6.94 = 616.06, which gives 83.94.
        EXPECT_NEAR(700.0 - got.bottom(), ref[1], 1e-6) << cand["name"].toString().toStdString();
    }
}

TEST(LegendPlacement, BestAvoidsTheData) {
    // The wanted numbers are legend location codes: 1 upper right, 2 upper left, 3 lower left, 4
    // lower right, 5 right. Where several spots are free the lowest code is expected: data in the
    // lower half leaves 1 and 2 open and wants 1, data in the upper half leaves 3 and 4 open and
    // wants 3.
    const struct {
        const char* name;
        int want;
    } cases[] = {{"fill_lower_half", 1},  {"fill_upper_half", 3}, {"fill_upper_left", 1},
                 {"fill_upper_right", 2}, {"fill_top_and_left", 4}, {"sine", 1},
                 {"two_crossing_lines", 5}, {"rising_line", 2}, {"scatter_except_lower_right", 4}};
    for (const auto& c : cases) {
        Figure fig;
        Axes& ax = fig.add_subplot(1, 1, 0);
        const std::string name = c.name;
        // The fill cases need fixed limits. With limits fitted to the data, points that cover only
        // x from 0 to 5 would spread over the full width and leave no empty part.
        if (name.rfind("fill_", 0) == 0) {
            ax.set_xlim(0, 10);
            ax.set_ylim(0, 1);
        }
        if (name == "fill_lower_half") ax.plot(linspace(0, 10, 1000), zigzag(linspace(0, 10, 1000), 0.25), labelled("a"));
        if (name == "fill_upper_half") ax.plot(linspace(0, 10, 1000), zigzag(linspace(0, 10, 1000), 0.75), labelled("a"));
        if (name == "fill_upper_left") ax.plot(linspace(0, 5, 500), zigzag(linspace(0, 5, 500), 0.75), labelled("a"));
        if (name == "fill_upper_right") ax.plot(linspace(5, 10, 500), zigzag(linspace(5, 10, 500), 0.75), labelled("a"));
        if (name == "fill_top_and_left") {
            // The first curve covers the whole upper half and the second the lower left quarter,
            // so the lower right corner is the one left.
            ax.plot(linspace(0, 10, 1000), zigzag(linspace(0, 10, 1000), 0.75), labelled("a"));
            ax.plot(linspace(0, 5, 500), zigzag(linspace(0, 5, 500), 0.25), labelled("b"));
        }
        if (name == "sine") {
            // The sine has fallen to about -0.54 at x = 10, which leaves the upper right corner
            // open.
            const auto x = linspace(-10, 10, 500);
            std::vector<double> y;
            for (double v : x) y.push_back(std::sin(v));
            ax.plot(x, y, labelled("sin"));
        }
        if (name == "two_crossing_lines") {
            // The diagonals run into all four corners, so the expected answer is the first code
            // after them, 5.
            ax.plot(std::vector<double>{-1, 1}, std::vector<double>{-1, 1}, labelled("y = x"));
            ax.plot(std::vector<double>{-1, 1}, std::vector<double>{1, -1}, labelled("y = −x"));
        }
        // The line ends in the upper right corner, which rules out code 1 and makes 2 the next
        // choice.
        if (name == "rising_line") ax.plot(std::vector<double>{0, 1}, std::vector<double>{0, 1}, labelled("a"));
        if (name == "scatter_except_lower_right") {
            std::vector<double> x, y;
            for (int i = 0; i < 20; ++i) {
                for (int j = 0; j < 20; ++j) {
                    // Centres of a 20 × 20 grid, from 0.025 to 0.975. None falls on 0.5 (the
                    // nearest are 0.475 and 0.525), so the test below drops exactly the 100 points
                    // of the lower right quarter and keeps 300.
                    const double px = (i + 0.5) / 20.0, py = (j + 0.5) / 20.0;
                    if (px > 0.5 && py < 0.5) continue;
                    x.push_back(px);
                    y.push_back(py);
                }
            }
            LineProps p = labelled("pontos");
            p.linestyle = "";
            p.marker = "o";
            ax.plot(x, y, p);
        }
        Legend& legend = ax.legend(LegendOptions{});
        // The location and the box depend on the finished layout, so they are read after this
        // call.
        lay_out(fig);
        EXPECT_EQ(legend.chosen_location(), c.want) << name;
        const QRectF box = ax.device_box();
        EXPECT_TRUE(box.contains(legend.box())) << name;
    }
}

// A parameter box in the upper left, drawn above the legend, with data only high on the right:
// the legend must not sit on the box (upper left would be the emptiest corner without it).
TEST(LegendPlacement, BestAvoidsABoxedTextDrawnAfterIt) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    ax.set_xlim(0, 10);
    ax.set_ylim(0, 1);
    ax.plot(linspace(5, 10, 500), zigzag(linspace(5, 10, 500), 0.75), labelled("dados"));
    TextProps box;
    box.coords = Coords::AxesFraction;
    box.va = "top";
    // The text is drawn late, yet the legend has to take its place into account when it chooses a
    // spot. Code that looks only at the curves, or only at what is already drawn, would fail here.
    box.zorder = 10.0;
    box.has_box = true;
    const auto text = ax.text(0.02, 0.98, "R² = 0.99758\nPico 1 [Lorentziano]\n A=7.5e+04 x₀=1088", box);
    Legend& legend = ax.legend(LegendOptions{});
    lay_out(fig);
    // Compares the two final shapes, not a location code, so any spot clear of the text is
    // accepted.
    EXPECT_FALSE(legend.box().intersects(text->outline().boundingRect()))
        << "legend at " << legend.chosen_location();
}

// matplotlib lists legend entries in the order the artists were added, whatever their z-order.
TEST(LegendPlacement, EntriesFollowTheOrderOfAdding) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    LineProps data = labelled("Dados");
    // The z-orders 5, 6 and 2 are chosen to disagree with the order of adding: sorted by z-order,
    // "Pico 1" would come first and not last.
    data.zorder = 5.0;
    LineProps total = labelled("Ajuste total");
    total.zorder = 6.0;
    LineProps peak = labelled("Pico 1");
    peak.zorder = 2.0;
    ax.plot(std::vector<double>{0, 1}, std::vector<double>{0, 1}, data);
    ax.plot(std::vector<double>{0, 1}, std::vector<double>{1, 0}, total);
    ax.plot(std::vector<double>{0, 1}, std::vector<double>{0.5, 0.5}, peak);
    // The texts are read without a layout, so the entries have to be collected when the legend is
    // made.
    EXPECT_EQ(ax.legend(LegendOptions{}).texts(), (std::vector<std::string>{"Dados", "Ajuste total", "Pico 1"}));
}

TEST(LegendPlacement, NamedLocationsAndReplacement) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    ax.plot(std::vector<double>{0, 1}, std::vector<double>{0, 1}, labelled("a"));
    // Starts at 1 because 0 is "best", which resolves to some other spot and would not report its
    // own code. The index into kLegendLocations is the code itself, so the order of that list
    // matters.
    for (int code = 1; code < static_cast<int>(kLegendLocations.size()); ++code) {
        LegendOptions o;
        o.loc = kLegendLocations[code];
        Legend& legend = ax.legend(o);
        lay_out(fig);
        EXPECT_EQ(legend.chosen_location(), code);
        EXPECT_EQ(ax.get_legend(), &legend);  // one legend per axes
    }
    // Given handles: missing texts become empty, surplus texts and null handles are dropped.
    auto other = ax.plot(std::vector<double>{0, 1}, std::vector<double>{1, 0});
    // The first handle gets "um", the null is skipped and the last handle is left with an empty
    // text, so two entries remain.
    Legend& given = ax.legend({ax.artists().front().get(), nullptr, other.get()}, {"um"}, LegendOptions{});
    EXPECT_EQ(given.texts(), (std::vector<std::string>{"um", ""}));
    Legend& surplus = ax.legend({other.get()}, {"a", "b", "c"}, LegendOptions{});
    EXPECT_EQ(surplus.texts(), std::vector<std::string>{"a"});
    EXPECT_EQ(legend_location_code("best"), 0);
    EXPECT_EQ(legend_location_code("center"), 10);
    // An unknown name gives -1, which is no valid index into kLegendLocations, so a caller has to
    // check it first.
    EXPECT_EQ(legend_location_code("somewhere"), -1);
}

TEST(Picking, ToleranceTopmostAndVisibility) {
    Figure fig(4.0, 3.0, 100.0);
    Axes& ax = fig.add_subplot(1, 1, 0);
    ax.set_xlim(0, 10);
    ax.set_ylim(0, 10);
    // Two curves over the same points, told apart only by z-order and pick radius, so each result
    // below shows which of the two rules decided.
    auto low = ax.plot(std::vector<double>{0, 10}, std::vector<double>{5, 5});
    auto high = ax.plot(std::vector<double>{0, 10}, std::vector<double>{5, 5});
    high->set_zorder(6);
    low->set_pick_radius_pt(8);
    high->set_pick_radius_pt(3);
    lay_out(fig);
    // Projected after the layout, because device positions depend on where the axes box ends up.
    const QPointF on = ax.project(5, 5);
    // Pixels per point at 100 dpi, about 1.39. The radii of 3 and 8 pt are thus about 4.2 and 11.1
    // px, and the offsets of 5 and 10 pt are about 6.9 and 13.9 px.
    const double pt = 100.0 / 72.0;
    EXPECT_EQ(ax.pick(on, 100.0), high.get());
    EXPECT_EQ(ax.pick(on + QPointF(0, 5 * pt), 100.0), low.get());  // outside 3 pt, inside 8 pt
    EXPECT_EQ(ax.pick(on + QPointF(0, 10 * pt), 100.0), nullptr);
    // Hiding the upper curve uncovers the lower one at the same spot. The next pick comes without
    // a new layout, so visibility must be checked at pick time.
    high->set_visible(false);
    EXPECT_EQ(ax.pick(on, 100.0), low.get());
    low->set_pickable(false);
    EXPECT_EQ(ax.pick(on, 100.0), nullptr);
    // A pickable legend wins over the curves below it.
    LegendOptions o;
    o.loc = "center";
    // Both curves were added without a label; this one gives the legend an entry to show.
    low->set_label("baixa");
    Legend& legend = ax.legend(o);
    legend.set_pickable(true);
    // The legend was added after the last layout, so its box needs a new one before its centre can
    // be used.
    lay_out(fig);
    EXPECT_EQ(ax.pick(legend.box().center(), 100.0), &legend);
}

TEST(Picking, TextsAndArrowsContainTheirOutline) {
    Figure fig(4.0, 3.0, 100.0);
    Axes& ax = fig.add_subplot(1, 1, 0);
    ax.set_xlim(0, 10);
    ax.set_ylim(0, 10);
    TextProps tp;
    tp.coords = Coords::AxesFraction;
    tp.ha = "center";
    tp.va = "center";
    tp.has_box = true;
    tp.box.pad = 0.5;
    auto text = ax.text(0.5, 0.5, "Anotação", tp);
    ArrowProps ap;
    auto arrow = ax.arrow(1, 1, 4, 1, ap);
    lay_out(fig);
    const QPointF centre = ax.axes_fraction_to_device(0.5, 0.5);
    EXPECT_TRUE(text->contains(centre, 100.0));
    // 200 px is half the width of the 400 px canvas, well beyond the padded box around this short
    // text.
    EXPECT_FALSE(text->contains(centre + QPointF(200, 0), 100.0));
    // The middle of the shaft, which runs from (1, 1) to (4, 1).
    EXPECT_TRUE(arrow->contains(ax.project(2.5, 1), 100.0));
    EXPECT_TRUE(arrow->contains(ax.project(2.5, 1) + QPointF(0, 4), 100.0));  // within 5 pt
    // Two units of a 0–10 axis is a fifth of the axes height, far more than the pick tolerance.
    EXPECT_FALSE(arrow->contains(ax.project(2.5, 3), 100.0));
}

TEST(TextLayout, AlignmentAppliesToTheRotatedBox) {
    Figure fig(4.0, 3.0, 100.0);
    Axes& ax = fig.add_subplot(1, 1, 0);
    const struct {
        double rotation;
        const char* ha;
        const char* va;
        const char* mode;
    } cases[] = {{0, "left", "bottom", "default"}, {90, "left", "bottom", "default"},
                 {30, "right", "top", "default"}, {45, "center", "center", "default"},
                 {90, "left", "bottom", "anchor"}};
    for (const auto& c : cases) {
        TextProps tp;
        tp.coords = Coords::AxesFraction;
        tp.rotation_deg = c.rotation;
        tp.ha = c.ha;
        tp.va = c.va;
        tp.rotation_mode = c.mode;
        auto t = ax.text(0.5, 0.5, "rotacionado", tp);
        lay_out(fig);
        // The upright rectangle around the turned text, in device pixels. Since y grows downwards,
        // bottom() is the larger y and is the edge that va "bottom" puts on the anchor.
        const QRectF r = t->outline().boundingRect();
        const QPointF a = ax.axes_fraction_to_device(0.5, 0.5);
        // Copied into strings so that == compares the characters and not the pointers.
        const std::string ha = c.ha, va = c.va, mode = c.mode;
        // In "anchor" mode the text is aligned first and turned afterwards. A quarter turn
        // counter-clockwise makes it run upwards with its body to the left of the anchor, so the
        // anchor ends up at the lower right corner of the rectangle. In "default" mode the same
        // alignment would put it at the lower left.
        if (mode == "anchor") {
            // Rotated about the anchor: the unrotated bottom-left corner stays on it.
            EXPECT_NEAR(r.right(), a.x(), 1.0);
            EXPECT_NEAR(r.bottom(), a.y(), 1.0);
        } else {
            const double x = ha == "left" ? r.left() : ha == "right" ? r.right() : r.center().x();
            const double y = va == "bottom" ? r.bottom() : va == "top" ? r.top() : r.center().y();
            EXPECT_NEAR(x, a.x(), 1e-6) << c.rotation;
            EXPECT_NEAR(y, a.y(), 1e-6) << c.rotation;
        }
        // Takes the text away again, so the next case is laid out without it.
        t->remove();
    }
}

TEST(LegendPlacement, FrameSizeMatchesTheReferenceForOneEntry) {
    const auto ref = doubles(figure_reference()["style"].toObject()["measured"].toObject()["legend_frame"]
                                 .toObject()["box_px_one_entry_label_a"]);
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    // The label has to be "a", the text the reference frame was measured with, because the frame's
    // width depends on it.
    ax.plot(std::vector<double>{0, 1}, std::vector<double>{0, 1}, labelled("a"));
    Legend& legend = ax.legend(LegendOptions{});
    lay_out(fig);
    EXPECT_NEAR(legend.box().width(), ref[0], 1.5);
    EXPECT_NEAR(legend.box().height(), ref[1], 1.5);
}

TEST(TextLayout, BoxHeightsMatchTheReferenceTable) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    for (const auto& m : figure_reference()["style"].toObject()["text_bbox"].toObject()["measurements"].toArray()) {
        const QJsonObject c = m.toObject();
        TextProps tp;
        tp.coords = Coords::AxesFraction;
        tp.font.size_pt = c["fontsize_pt"].toDouble();
        tp.has_box = true;
        // The padding belongs to the measured outline, so both it and the font size must come from
        // the same reference row as the expected height.
        tp.box.pad = c["pad"].toDouble();
        auto t = ax.text(0.5, 0.5, "Anotação", tp);
        lay_out(fig);
        // Within two pixels: the reference snaps text heights to whole pixels.
        EXPECT_NEAR(t->outline().boundingRect().height(), doubles(c["box_px"])[1], 2.5)
            << tp.font.size_pt << " " << tp.box.pad;
        t->remove();
    }
}
