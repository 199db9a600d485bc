// Log-axis ticks, their labels and linear minor ticks against matplotlib's, measured by
// fixtures/figure-reference/gen_log_ticks.py on the default 10 × 7 in figure at 100 dpi and on a
// 4 × 4 mosaic panel; log autoscale against the limits matplotlib picked for the same data.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "figure/figure.h"
#include "figure/errorbar.h"
#include "figure/fill_between.h"
#include "figure/line2d.h"
#include "figure/power_label.h"
#include "figure_reference.h"

using namespace velorim::figure;
using velorim::figure::testing::doubles;

namespace {

// The document is parsed once, on the first call, and later calls return the same object. A file
// that cannot be read or parsed yields an empty object and no error here, which is why
// compare_table insists on at least one case.
QJsonObject log_reference() {
    static const QJsonObject root = [] {
        QFile f(QStringLiteral(VELORIM_FIXTURES_DIR "/figure-reference/log_ticks.json"));
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).object();
    }();
    return root;
}

std::vector<std::string> strings(const QJsonValue& v) {
    std::vector<std::string> out;
    for (const auto& e : v.toArray()) out.push_back(e.toString().toStdString());
    return out;
}

// Compares two lists element by element, with a relative tolerance of 1e-9: 1000 may be off by
// 1e-6. For an expected zero that term vanishes, so the boolean factor adds an absolute 1e-12. A
// size mismatch ends only this helper, not the calling test, and keeps the loop from reading past
// the shorter list.
void expect_values(const std::vector<double>& got, const std::vector<double>& want, const std::string& where) {
    ASSERT_EQ(got.size(), want.size()) << where;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-9 * std::max(1e-300, std::abs(want[i])) + 1e-12 * (want[i] == 0.0))
            << where << " #" << i;
    }
}

// Axes of the figure the generator measured, with the same limits on x and y.
struct ReferenceAxes {
    Figure fig;
    QImage probe{1, 1, QImage::Format_RGB32};
    // 10 × 7 in at 100 dpi gives the 1000 × 700 px. No painter is passed, only the one-pixel probe
    // image, because these tests measure and never paint through this context.
    RenderContext ctx{nullptr, &probe, 100.0, 1000.0, 700.0};
    Axes* ax = nullptr;

    ReferenceAxes(const QJsonArray& grid, Scale scale, bool minor_on) {
        // 3937 dots per metre × 0.0254 m per inch ≈ 100 dpi, the same resolution the context is
        // given.
        probe.setDotsPerMeterX(3937);
        probe.setDotsPerMeterY(3937);
        // The third grid entry counts from one, as in matplotlib, while add_subplot counts from
        // zero: {1, 1, 1} becomes (1, 1, 0).
        ax = &fig.add_subplot(grid[0].toInt(), grid[1].toInt(), grid[2].toInt() - 1);
        ax->set_xscale(scale);
        ax->set_yscale(scale);
        // False leaves the axes at their defaults instead of switching minor ticks off, so a log
        // axis still shows its own.
        if (minor_on) {
            ax->xaxis().minor_visible = true;
            ax->yaxis().minor_visible = true;
        }
    }
};

// Runs each case of one reference table: the same limits go on both axes, the figure is laid out,
// then the ticks and labels of x and y are compared separately, since the two axes differ in
// length.
void compare_table(const char* table, Scale scale) {
    const QJsonObject ref = log_reference();
    int cases = 0;
    for (const auto& c : ref[table].toArray()) {
        const QJsonObject cs = c.toObject();
        // Minor ticks are switched on for linear axes only; log axes have to show them by default.
        ReferenceAxes r(ref["layouts"].toObject()[cs["layout"].toString()].toArray(), scale, scale == Scale::Linear);
        const auto lim = doubles(cs["lim"]);
        r.ax->set_xlim(lim[0], lim[1]);
        r.ax->set_ylim(lim[0], lim[1]);
        r.ax->layout(r.ctx);
        const std::string name = cs["layout"].toString().toStdString() + " " + cs["name"].toString().toStdString();
        for (const bool x : {true, false}) {
            const QJsonObject want = cs[x ? "x" : "y"].toObject();
            const std::string where = name + (x ? " x" : " y");
            // Pixels to points: 72 pt per inch over 100 px per inch is 0.72, so 100 px are 72 pt.
            const double length_pt = (x ? r.ax->device_box().width() : r.ax->device_box().height()) * 0.72;
            // Matplotlib's choice of ticks depends on the axis length, so a different length would
            // make the comparisons below meaningless. A mismatch here ends the whole table.
            ASSERT_NEAR(length_pt, want["axis_length_pt"].toDouble(), 1e-6) << where;
            const TickSet major = x ? r.ax->xticks(r.ctx) : r.ax->yticks(r.ctx);
            const TickSet minor = x ? r.ax->xminorticks(r.ctx) : r.ax->yminorticks(r.ctx);
            expect_values(major.values, doubles(want["major"]), where + " major");
            expect_values(minor.values, doubles(want["minor"]), where + " minor");
            EXPECT_EQ(major.labels, strings(want["major_labels"])) << where;
            EXPECT_EQ(minor.labels, strings(want["minor_labels"])) << where;
        }
        ++cases;
    }
    // Without this, a table that is absent or empty would skip the loop and pass.
    ASSERT_GT(cases, 0) << "no reference cases read for " << table;
}

// Draws the 4 × 3 in figure at 100 dpi, so its artists know where they were drawn.
void render_on_white(Figure& fig) {
    // The image is local and its pixels are discarded; callers want only the extents that the
    // artists hold after rendering. 400 × 300 px is 4 × 3 in at 100 dpi, the size the callers give
    // their figures.
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    fig.render(painter, 400, 300, 100.0);
}

}  // namespace

TEST(LogTicks, MajorAndMinorTicksAndLabelsMatchMatplotlib) { compare_table("log", Scale::Log); }

TEST(LogTicks, LinearMinorTicksMatchMatplotlib) { compare_table("linear_minor", Scale::Linear); }

TEST(LogTicks, TickSizesFollowMatplotlibDefaults) {
    const QJsonObject rc = log_reference()["rc"].toObject();
    Figure fig;
    const Axes& ax = fig.add_subplot(1, 1, 0);
    // Both axes are held to the xtick entries, and exactly, since these are plain defaults with no
    // arithmetic behind them.
    for (const AxisStyle* s : {&ax.xaxis(), &ax.yaxis()}) {
        EXPECT_EQ(s->major_length_pt, rc["xtick.major.size"].toDouble());
        EXPECT_EQ(s->minor_length_pt, rc["xtick.minor.size"].toDouble());
        EXPECT_EQ(s->major_width_pt, rc["xtick.major.width"].toDouble());
        EXPECT_EQ(s->minor_width_pt, rc["xtick.minor.width"].toDouble());
    }
}

TEST(LogTicks, LinearAxesHaveNoMinorTicksUnlessSwitchedOn) {
    ReferenceAxes r(QJsonArray{1, 1, 1}, Scale::Linear, false);
    r.ax->set_xlim(0.0, 1.0);
    r.ax->layout(r.ctx);
    EXPECT_TRUE(r.ax->xminorticks(r.ctx).values.empty());
    // The change of scale alone must bring the minor ticks. New limits follow because the old
    // lower limit, 0, has no logarithm.
    r.ax->set_xscale(Scale::Log);
    r.ax->set_xlim(1.0, 100.0);
    EXPECT_FALSE(r.ax->xminorticks(r.ctx).values.empty());
    // An explicit setting wins over the log default.
    r.ax->xaxis().minor_visible = false;
    EXPECT_TRUE(r.ax->xminorticks(r.ctx).values.empty());
}

TEST(LogTicks, AutoscaleDropsNonPositiveValuesLikeMatplotlib) {
    for (const auto& c : log_reference()["log_autoscale"].toArray()) {
        const QJsonObject cs = c.toObject();
        Figure fig;
        Axes& ax = fig.add_subplot(1, 1, 0);
        const auto x = doubles(cs["x"]);
        const auto y = doubles(cs["y"]);
        auto line = ax.plot(x, y);
        ax.set_yscale(Scale::Log);
        const auto want = doubles(cs["ylim_log"]);
        // The limits are read straight after the change of scale, with no layout between, so
        // ylim() itself must already reflect the log scale even though the line was plotted on a
        // linear one.
        const auto [lo, hi] = ax.ylim();
        const std::string name = cs["name"].toString().toStdString();
        EXPECT_NEAR(lo, want[0], 1e-9 * want[0]) << name;
        EXPECT_NEAR(hi, want[1], 1e-9 * want[1]) << name;
        // The data is kept whole.
        EXPECT_EQ(line->ydata().size(), y.size()) << name;
    }
}

TEST(LogTicks, NonPositivePointsHaveNoPlaceOnALogAxis) {
    ReferenceAxes r(QJsonArray{1, 1, 1}, Scale::Linear, false);
    r.ax->set_yscale(Scale::Log);
    r.ax->set_ylim(0.1, 100.0);
    r.ax->layout(r.ctx);
    const QPointF on = r.ax->project(0.5, 1.0);
    EXPECT_TRUE(std::isfinite(on.y()));
    // One decade of three takes a third of the height, from the bottom.
    const QRectF box = r.ax->device_box();
    // From 0.1 to 100 is three decades and 1 lies one decade up, hence the third. Device y grows
    // downwards, so the height is subtracted from the bottom.
    EXPECT_NEAR(on.y(), box.bottom() - box.height() / 3.0, 1e-9);
    for (const double y : {0.0, -1.0}) EXPECT_FALSE(std::isfinite(r.ax->project(0.5, y).y())) << y;
    // The way back must undo the log as well: the pixel of y = 1 returns 1.
    const auto back = r.ax->device_to_data(on);
    ASSERT_TRUE(back.has_value());
    EXPECT_NEAR(back->y(), 1.0, 1e-12);
}

// A power label is as much wider and taller than a plain "10" as matplotlib's mathtext makes it.
TEST(LogTicks, PowerLabelsAreSetLikeMathtext) {
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(3937);
    probe.setDotsPerMeterY(3937);
    RenderContext ctx(nullptr, &probe, 100.0, 1000.0, 700.0);
    TextProps tp;
    tp.font.size_pt = 10.0;
    const QJsonArray boxes = log_reference()["label_boxes"].toArray();
    ASSERT_GE(boxes.size(), 2);
    const QJsonObject plain_ref = boxes[0].toObject();
    // The first box is the plain label and serves as the unit. Comparing ratios to it, not pixels,
    // cancels the difference between the two programs' fonts; 3 % is left for the rest.
    const QRectF plain = draw_text_at(ctx, {0, 0}, plain_ref["label"].toString().toStdString(), tp).boundingRect();
    for (int i = 1; i < boxes.size(); ++i) {
        const QJsonObject want = boxes[i].toObject();
        const std::string label = want["label"].toString().toStdString();
        ASSERT_TRUE(is_power_label(label)) << label;
        const QRectF got = draw_power_label(ctx, {0, 0}, label, tp).boundingRect();
        const double want_w = want["width_px"].toDouble() / plain_ref["width_px"].toDouble();
        const double want_h = want["height_px"].toDouble() / plain_ref["height_px"].toDouble();
        EXPECT_NEAR(got.width() / plain.width(), want_w, 0.03 * want_w) << label;
        EXPECT_NEAR(got.height() / plain.height(), want_h, 0.03 * want_h) << label;
    }
    EXPECT_FALSE(is_power_label("1000"));
    // An exponent without a base does not count as a power label.
    EXPECT_FALSE(is_power_label("^{3}"));
}

// An error bar reaching zero on a log axis ends at the view's low edge (matplotlib clips it
// there); a point at zero is left out; nothing drawn is non-finite.
TEST(LogTicks, ErrorBarsThroughZeroEndAtTheLowEdge) {
    Figure fig(4.0, 3.0, 100.0);
    Axes& ax = fig.add_subplot(1, 1, 0);
    // The bars reach down to 1 − 2 = −1, 10 − 5 = 5 and 0 − 1 = −1. The first has a drawable point
    // with an undrawable end, the second is ordinary, and the third has its point itself at zero.
    const std::vector<double> x = {1.0, 2.0, 3.0}, y = {1.0, 10.0, 0.0}, err = {2.0, 5.0, 1.0};
    auto bars = ax.errorbar(x, y, err, ErrorBarProps{});
    ax.set_yscale(Scale::Log);
    render_on_white(fig);
    // The extent is read after rendering, as it describes what was drawn.
    const QRectF drawn = bars->extent();
    const QRectF box = ax.device_box();
    ASSERT_TRUE(std::isfinite(drawn.top()) && std::isfinite(drawn.bottom()));
    // Larger y is lower on the device, so this forbids running past the bottom spine, while the
    // check below demands that the bar gets within a pixel of it.
    EXPECT_LE(drawn.bottom(), box.bottom() + 1e-6);
    // The first bar (1 − 2 < 0) runs down to the bottom spine.
    EXPECT_NEAR(drawn.bottom(), box.bottom(), 1.0);
}

// A band whose lower edge reaches zero or below on a log axis fills down to the view's low
// edge, as matplotlib clips it, and stays finite.
TEST(LogTicks, BandsThroughZeroFillDownToTheLowEdge) {
    Figure fig(4.0, 3.0, 100.0);
    Axes& ax = fig.add_subplot(1, 1, 0);
    // Only the middle lower value is non-positive. Its neighbours, 0.5 and 100, have a place on
    // the axis, so it is the −1 that must pull the band down to the edge.
    const std::vector<double> x = {1.0, 2.0, 3.0}, upper = {2.0, 20.0, 200.0}, lower = {0.5, -1.0, 100.0};
    FillProps props;
    auto band = ax.fill_between(x, upper, lower, props);
    ax.set_yscale(Scale::Log);
    render_on_white(fig);
    const QRectF drawn = band->extent();
    ASSERT_TRUE(std::isfinite(drawn.top()) && std::isfinite(drawn.bottom()));
    EXPECT_NEAR(drawn.bottom(), ax.device_box().bottom(), 1.0);
}
