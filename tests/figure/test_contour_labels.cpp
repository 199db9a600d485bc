// Inline contour labels against matplotlib's clabel (tests/fixtures/contour-labels, measured by
// gen_contour_labels.py): as many labels, each on its level, along the line, inside the axes,
// clear of the others, with the line broken under it by the same width.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include "fields_samples.h"
#include "figure/contour.h"
#include "figure/contour_label_placement.h"
#include "figure/export.h"
#include "figure/figure.h"

namespace velorim::figure {
namespace {

using Corners = std::array<QPointF, 4>;

// Parsed on the first call and kept for the later ones.
QJsonObject reference() {
    static const QJsonObject root = [] {
        QFile f(QStringLiteral(VELORIM_FIXTURES_DIR "/contour-labels/contour_labels.json"));
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).object();
    }();
    return root;
}

// A test function with its exact gradient. The two must agree: first_ink steps at right angles to
// the gradient and uses f to get back onto the level.
struct Field {
    const char* name;
    std::function<double(double, double)> f;
    std::function<QPointF(double, double)> gradient;
};

const Field kFields[] = {
    {"circles", [](double x, double y) { return x * x + y * y; }, [](double x, double y) { return QPointF(2 * x, 2 * y); }},
    {"saddle", [](double x, double y) { return x * y; }, [](double x, double y) { return QPointF(y, x); }},
    {"plane", [](double x, double y) { return x + 2 * y; }, [](double, double) { return QPointF(1, 2); }},
};

// The corners of a w × h box centred at c, turned counter-clockwise on screen by deg.
Corners box_corners(QPointF c, double w, double h, double deg) {
    // Device y grows downwards, hence the minus in u: at 90° u is (0, −1), which points up the
    // screen. The corners are returned in order round the box, because overlap() takes neighbours
    // as the ends of an edge.
    const double a = deg * std::numbers::pi / 180.0;
    const QPointF u(std::cos(a), -std::sin(a)), v(std::sin(a), std::cos(a));
    return {c + 0.5 * w * u + 0.5 * h * v, c - 0.5 * w * u + 0.5 * h * v, c - 0.5 * w * u - 0.5 * h * v,
            c + 0.5 * w * u - 0.5 * h * v};
}

// Separating axes: two convex quadrilaterals overlap when no edge direction splits them.
bool overlap(const Corners& a, const Corners& b) {
    // Each edge's normal is tried as an axis, and both shapes are projected on it. The normal
    // needs no unit length, since both projections are stretched alike. Boxes that only touch
    // count as apart, because of the <=.
    for (const Corners* poly : {&a, &b})
        for (int k = 0; k < 4; ++k) {
            const QPointF e = (*poly)[(k + 1) % 4] - (*poly)[k];
            const QPointF n(-e.y(), e.x());
            double amin = INFINITY, amax = -INFINITY, bmin = INFINITY, bmax = -INFINITY;
            for (const QPointF& p : a) amin = std::min(amin, QPointF::dotProduct(p, n)), amax = std::max(amax, QPointF::dotProduct(p, n));
            for (const QPointF& p : b) bmin = std::min(bmin, QPointF::dotProduct(p, n)), bmax = std::max(bmax, QPointF::dotProduct(p, n));
            if (amax <= bmin || bmax <= amin) return false;
        }
    return true;
}

// Brings an angle into [−90, 90) by half turns, which leave the text's line unchanged: 135 becomes
// −45 and 90 becomes −90. The second fmod is needed because the first keeps the sign of its
// argument: for −135 it gives −45, then 135 after adding 180, and the result is 45.
double upright(double deg) { return std::fmod(std::fmod(deg + 90.0, 180.0) + 180.0, 180.0) - 90.0; }

// Difference of two text directions, which are the same modulo 180°.
double angle_gap(double a, double b) {
    // Directions of 89° and −89° differ by 178, which is only 2° between the lines.
    const double d = std::fmod(std::abs(a - b), 180.0);
    return std::min(d, 180.0 - d);
}

// The darkness summed over three channels, at most 765, must pass 150, so a faint antialiased
// fringe on white does not count as line. A point off the image has no pixel to read and counts as
// blank.
bool inked(const QImage& img, QPointF p) {
    const QPoint q = p.toPoint();
    if (!img.rect().contains(q)) return false;
    const QRgb c = img.pixel(q);
    return (255 - qRed(c)) + (255 - qGreen(c)) + (255 - qBlue(c)) > 150;
}

// Walks along the level set through data point start, in the direction sign, and returns the
// device distance (arc length) to the first inked pixel found beyond from_px; NaN when the walk
// reaches the axes' frame first.
double first_ink(const Axes& ax, const QImage& img, const Field& field, double level, QPointF start, int sign,
                 double from_px, double to_px) {
    constexpr double kStepPx = 0.25;
    constexpr double kFramePx = 2.5;
    // Shrunk by a few pixels so that the frame's own stroke is not taken for the contour line.
    const QRectF inner = ax.device_box().adjusted(kFramePx, kFramePx, -kFramePx, -kFramePx);
    QPointF p = start;
    for (double arc = 0.0; arc < to_px; arc += kStepPx) {
        const QPointF g = field.gradient(p.x(), p.y());
        // The gradient turned by a right angle runs along the level set; sign chooses which way.
        const QPointF t = sign * QPointF(-g.y(), g.x());
        // A tiny step measured in device pixels gives the local scale, so the real step covers
        // kStepPx on screen whatever the axes' limits or the gradient's length.
        const QPointF dev = ax.project(p.x() + 1e-6 * t.x(), p.y() + 1e-6 * t.y()) - ax.project(p.x(), p.y());
        p += (kStepPx * 1e-6 / std::hypot(dev.x(), dev.y())) * t;
        const QPointF g2 = field.gradient(p.x(), p.y());
        // A straight step leaves a curved level set a little, and the error would add up. One
        // Newton step along the gradient brings the point back: for the circles at level 25, (5.1,
        // 0) has f = 26.01 and gradient (10.2, 0), and moves to about (5.001, 0).
        p -= ((field.f(p.x(), p.y()) - level) / QPointF::dotProduct(g2, g2)) * g2;
        const QPointF at = ax.project(p.x(), p.y());
        if (!inner.contains(at)) return NAN;
        // The point has already moved in this round while arc has not, hence the added step. Ink
        // nearer than from_px is passed over, since it may be the label's own text.
        if (arc + kStepPx >= from_px && inked(img, at)) return arc + kStepPx;
    }
    // No ink within to_px gives NaN as well.
    return NAN;
}

TEST(ContourLabels, FollowMatplotlibsPlacementRules) {
    const QJsonObject ref = reference();
    const double spacing = ref["inline_spacing_px"].toDouble();
    for (const Field& field : kFields) {
        SCOPED_TRACE(field.name);
        const QJsonObject c = ref["cases"].toObject()[field.name].toObject();
        const auto range = c["range"].toArray();
        Figure fig;
        Axes& ax = fig.add_subplot(1, 1, 0);
        ContourProps props;
        props.n_levels = 20;
        auto cs = contour(ax,
                          testing::sample_grid(static_cast<size_t>(c["samples"].toInt()), range[0].toDouble(),
                                               range[1].toDouble(), field.f),
                          props);
        cs->clabel(ref["font_pt"].toDouble());
        // The labels are placed while drawing, at the reference's resolution, so drawn_labels() is
        // read only after this.
        const QImage img = render_image(fig, ref["dpi"].toDouble());
        std::vector<double> want_levels;
        for (const auto& v : c["levels"].toArray()) want_levels.push_back(v.toDouble());
        ASSERT_EQ(cs->levels().size(), want_levels.size());
        // The distance between levels, used below as the unit for how far off its level a label
        // may sit.
        const double step = want_levels[1] - want_levels[0];

        // matplotlib's text sizes, by text.
        std::map<std::string, QSizeF> size;
        for (const auto& l : c["labels"].toArray()) {
            const QJsonObject o = l.toObject();
            size[o["text"].toString().toStdString()] = {o["width_px"].toDouble(), o["height_px"].toDouble()};
        }

        // As many labels as matplotlib, except on lines that keep close to the edges all along.
        std::vector<int> count(want_levels.size(), 0);
        // A label holds the index of its level, not the value, so it indexes both lists of levels
        // alike.
        for (const ContourLabel& l : cs->drawn_labels()) ++count[l.level];
        const auto long_enough = c["long_enough_per_level"].toArray();
        const auto with_room = c["with_room_per_level"].toArray();
        for (size_t k = 0; k < want_levels.size(); ++k) {
            // The reference brackets the count: lines long enough for a label set the upper bound,
            // and lines that also have room for one set the lower.
            EXPECT_LE(count[k], long_enough[static_cast<int>(k)].toInt()) << "level " << want_levels[k];
            EXPECT_GE(count[k], with_room[static_cast<int>(k)].toInt()) << "level " << want_levels[k];
        }

        std::vector<Corners> boxes;
        int gaps_measured = 0;
        for (const ContourLabel& l : cs->drawn_labels()) {
            SCOPED_TRACE(l.text);
            // A text that matplotlib did not draw has no size here, so a differently formatted
            // number stops the test at this point.
            ASSERT_TRUE(size.count(l.text));
            const QSizeF s = size[l.text];
            const double level = want_levels[l.level];
            const auto data = ax.device_to_data(l.position);
            ASSERT_TRUE(data);
            EXPECT_NEAR(field.f(data->x(), data->y()), level, 0.01 * step);

            // Along the line: the direction of the level set there, read upright.
            const QPointF g = field.gradient(data->x(), data->y());
            // The same right-angle turn as in first_ink, taken as a tiny step in data space and
            // projected. Subtracting the label's position leaves the line's direction in device
            // pixels.
            const QPointF tangent = ax.project(data->x() - 1e-6 * g.y(), data->y() + 1e-6 * g.x()) - l.position;
            // The y is negated because device y grows downwards while angles are counted
            // counter-clockwise. atan2 may point either way along the line, so upright() folds the
            // result into the range labels use.
            const double along = upright(std::atan2(-tangent.y(), tangent.x()) * 180.0 / std::numbers::pi);
            EXPECT_LT(angle_gap(l.angle_deg, along), 3.0) << l.angle_deg << " vs " << along;
            EXPECT_GE(l.angle_deg, -90.0);
            // The range is half open, so vertical text has the single angle −90.
            EXPECT_LT(l.angle_deg, 90.0);

            // Inside the axes, up to the pixel by which our text's height differs from matplotlib's.
            const Corners corners = box_corners(l.position, s.width(), s.height(), l.angle_deg);
            const QRectF room = ax.device_box().adjusted(-1, -1, 1, 1);
            for (const QPointF& p : corners) EXPECT_TRUE(room.contains(p)) << p.x() << "," << p.y();
            // Only the boxes of earlier labels are in the list, so each pair is compared once and
            // no box meets itself.
            for (const Corners& other : boxes) EXPECT_FALSE(overlap(corners, other));
            boxes.push_back(corners);

            // The line resumes half the label's width plus the spacing away on each side; the
            // text is as wide as matplotlib's, up to font hinting.
            EXPECT_NEAR(l.size.width(), s.width(), 2.0);
            // Counted from the label's centre: a label 30 px wide with a spacing of 5 leaves 15 +
            // 5 = 20 px on each side. The search then starts at 16.5 px, just past the text, and
            // gives up at 40.
            const double want_gap = 0.5 * l.size.width() + spacing;
            for (const int sign : {1, -1}) {
                const double got =
                    first_ink(ax, img, field, level, *data, sign, 0.5 * l.size.width() + 1.5, want_gap + 20);
                // The walk met the frame before the line resumed, so this side has nothing to
                // measure.
                if (std::isnan(got)) continue;
                ++gaps_measured;
                EXPECT_NEAR(got, want_gap, 1.5) << "side " << sign;
            }
        }
        // Skipped sides must not empty the check: of two sides per label, at least one on average
        // has to be measured.
        EXPECT_GE(gaps_measured, static_cast<int>(cs->drawn_labels().size()));
    }
}

TEST(ContourLabels, SameFigureSameLabels) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    ContourProps props;
    props.n_levels = 20;
    auto cs = contour(ax, testing::sample_grid(150, -10, 10, [](double x, double y) { return std::sin(x) * std::cos(y); }),
                      props);
    cs->clabel(9);
    render_image(fig, 100.0);
    // A copy, because the second render places the labels again.
    const std::vector<ContourLabel> first = cs->drawn_labels();
    ASSERT_FALSE(first.empty());
    render_image(fig, 100.0);
    ASSERT_EQ(cs->drawn_labels().size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        // Compared exactly: placing must not depend on anything left over from the earlier render.
        EXPECT_EQ(cs->drawn_labels()[i].position, first[i].position);
        EXPECT_EQ(cs->drawn_labels()[i].angle_deg, first[i].angle_deg);
    }
}

TEST(ContourLabels, AnExportAtAnotherResolutionKeepsTheScreensLayout) {
    const struct {
        const char* name;
        double (*f)(double, double);
    } fields[] = {
        {"sin·cos", [](double x, double y) { return std::sin(x) * std::cos(y); }},
        {"circles", [](double x, double y) { return x * x + y * y; }},
        {"saddle", [](double x, double y) { return x * y; }},
    };
    // Each resolution gets a figure of its own, so no layout carries over from one to the other.
    // The labels are returned by value, since the figure ends with the call.
    const auto labels_at = [](double dpi, double (*f)(double, double)) {
        Figure fig(10, 7, dpi);
        Axes& ax = fig.add_subplot(1, 1, 0);
        ContourProps props;
        props.n_levels = 20;
        auto cs = contour(ax, testing::sample_grid(200, -10, 10, f), props);
        cs->clabel(9);
        render_image(fig, dpi);
        return cs->drawn_labels();
    };
    for (const auto& field : fields) {
        const std::vector<ContourLabel> screen = labels_at(100, field.f);
        // Three times the screen's 100 dpi, hence the division by 3 below: a label at x = 900 here
        // must lie within 2 px of x = 300 on screen.
        const std::vector<ContourLabel> print = labels_at(300, field.f);
        ASSERT_EQ(print.size(), screen.size()) << field.name;
        for (size_t i = 0; i < screen.size(); ++i) {
            EXPECT_EQ(print[i].text, screen[i].text) << field.name;
            EXPECT_NEAR(print[i].position.x() / 3.0, screen[i].position.x(), 2.0) << field.name << " " << screen[i].text;
            EXPECT_NEAR(print[i].position.y() / 3.0, screen[i].position.y(), 2.0) << field.name << " " << screen[i].text;
        }
    }
}

// Builds the path with its running arc length, one entry of s for each point: (0,0), (3,4), (3,10)
// gives 0, 5, 11. The lengths are taken before pts is moved away. The closed flag adds no last
// edge, so a caller with a loop must repeat the first point at the end.
DevicePath path_through(std::vector<QPointF> pts, bool closed = false) {
    DevicePath d;
    d.closed = closed;
    double s = 0.0;
    for (size_t k = 0; k < pts.size(); ++k) {
        if (k > 0) s += std::hypot(pts[k].x() - pts[k - 1].x(), pts[k].y() - pts[k - 1].y());
        d.s.push_back(s);
    }
    d.pts = std::move(pts);
    return d;
}

// A horizontal line at height y from x0 to x1 with a vertex every step pixels.
DevicePath dotted_line(double x0, double x1, double step, double y) {
    std::vector<QPointF> pts;
    for (double x = x0; x <= x1; x += step) pts.emplace_back(x, y);
    return path_through(std::move(pts));
}

TEST(ContourLabelPlacement, SimpleLines) {
    const QRectF area(0, 0, 400, 300);
    const QSizeF label(20, 10);
    constexpr double kGap = 5;
    // The unlabelled cases sit just past a limit. The short line is 23 px long where 1.2 × 20 = 24
    // are needed, and a label 10 px high centred at y = 3 would reach up to y = −2, outside the
    // area. Lines drawn in opposite directions must give the same angle, so that text never turns
    // upside down.
    const struct {
        const char* name;
        DevicePath line;
        bool labelled;
        QPointF centre;
        double angle;
    } cases[] = {
        {"flat, left to right", path_through({{100, 150}, {300, 150}}), true, {200, 150}, 0},
        {"flat, right to left", path_through({{300, 150}, {100, 150}}), true, {200, 150}, 0},
        {"rising on screen", path_through({{100, 250}, {300, 50}}), true, {200, 150}, 45},
        {"vertical, up", path_through({{200, 250}, {200, 50}}), true, {200, 150}, -90},
        {"vertical, down", path_through({{200, 50}, {200, 250}}), true, {200, 150}, -90},
        {"shorter than 1.2 labels", path_through({{100, 150}, {123, 150}}), false, {}, 0},
        {"along the top edge", path_through({{100, 3}, {300, 3}}), false, {}, 0},
        {"mostly outside the axes (zoomed in)", dotted_line(-1e5, 1e5, 50, 150), true, {200, 150}, 0},
    };
    for (const auto& c : cases) {
        // A new placer for each case, because a placer keeps later labels away from those it has
        // already placed.
        LabelPlacer placer(area, kGap);
        const auto spot = placer.place(c.line, label);
        ASSERT_EQ(spot.has_value(), c.labelled) << c.name;
        if (!spot) continue;
        EXPECT_NEAR(spot->centre.x(), c.centre.x(), 1e-9) << c.name;
        EXPECT_NEAR(spot->centre.y(), c.centre.y(), 1e-9) << c.name;
        EXPECT_NEAR(spot->angle_deg, c.angle, 1e-9) << c.name;
    }
}

TEST(ContourLabelPlacement, PrefersTheStraightStretch) {
    // A straight arm 100 px long, then half a circle of radius 60 px: the middle of the line is
    // on the curve, the label goes on the straight arm, clear of the bend.
    std::vector<QPointF> pts{{20, 150}, {120, 150}};
    // Starts at 1 because k = 0 would give (120, 150) again, the end of the arm, and with it an
    // edge of zero length.
    for (int k = 1; k <= 60; ++k) {
        const double a = -std::numbers::pi / 2 + std::numbers::pi * k / 60.0;
        pts.emplace_back(120 + 60 * std::cos(a), 90 - 60 * std::sin(a));
    }
    LabelPlacer placer(QRectF(0, 0, 400, 300), 5);
    const auto spot = placer.place(path_through(pts), QSizeF(20, 10));
    ASSERT_TRUE(spot);
    EXPECT_NEAR(spot->centre.y(), 150, 1e-9);
    // Half a label is 10 px, so a centre at 110 at most keeps the whole text on the arm, which
    // ends at 120.
    EXPECT_LE(spot->centre.x(), 110);
    EXPECT_NEAR(spot->angle_deg, 0, 1e-9);
}

TEST(ContourLabelPlacement, BreaksTheLineUnderTheLabelAndKeepsLabelsApart) {
    const QSizeF label(20, 10);
    LabelPlacer placer(QRectF(0, 0, 400, 300), 5);
    const DevicePath line = path_through({{100, 150}, {300, 150}});
    const auto spot = placer.place(line, label);
    ASSERT_TRUE(spot);
    const auto pieces = placer.break_under(line, *spot, label.width());
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].front(), QPointF(100, 150));
    // The gap is half the label's width plus the placer's spacing on each side of the centre: 200
    // − (10 + 5) = 185, and 215 on the other side.
    EXPECT_EQ(pieces[0].back(), QPointF(185, 150));
    EXPECT_EQ(pieces[1].front(), QPointF(215, 150));
    EXPECT_EQ(pieces[1].back(), QPointF(300, 150));

    // The same line 4 px lower: its label moves along it, at least 1.2 label widths away.
    const auto next = placer.place(path_through({{100, 154}, {300, 154}}), label);
    ASSERT_TRUE(next);
    // At the same x the two boxes, 10 px high and 4 px apart, would overlap. The least distance
    // here is 24 px.
    EXPECT_GE(std::abs(next->centre.x() - spot->centre.x()), 1.2 * label.width());

    // A square loop: the label sits on a side, clear of the corners, and the one piece left runs
    // round from one side of the gap to the other.
    const DevicePath square = path_through({{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}}, true);
    // A new placer, so that the two labels above do not push this one about.
    LabelPlacer fresh(QRectF(0, 0, 400, 300), 5);
    const auto on_square = fresh.place(square, label);
    ASSERT_TRUE(on_square);
    const QPointF c = on_square->centre;
    // Half a label, 10 px, away from the corners at 100 and 200, so that the text does not reach
    // round a bend.
    const auto clear = [](double v) { return v >= 110 && v <= 190; };
    const bool on_side = ((c.y() == 100 || c.y() == 200) && clear(c.x())) || ((c.x() == 100 || c.x() == 200) && clear(c.y()));
    EXPECT_TRUE(on_side) << c.x() << "," << c.y();
    const auto loop = fresh.break_under(square, *on_square, label.width());
    // Cutting a closed line once opens it but does not split it, unlike the open line above, which
    // gave two pieces.
    ASSERT_EQ(loop.size(), 1u);
    double length = 0;
    for (size_t k = 1; k < loop[0].size(); ++k)
        length += std::hypot(loop[0][k].x() - loop[0][k - 1].x(), loop[0][k].y() - loop[0][k - 1].y());
    // The perimeter of 400 less the gap of 20 + 2 × 5. The ends are also 30 apart in a straight
    // line, since the whole gap lies on one side.
    EXPECT_NEAR(length, 400 - 30, 1e-9);
    EXPECT_NEAR(std::hypot(loop[0].front().x() - loop[0].back().x(), loop[0].front().y() - loop[0].back().y()), 30,
                1e-9);
}

}  // namespace
}  // namespace velorim::figure
