/*
 * Draws an arrow and answers hit tests on it. Each draw maps the two end points to device pixels,
 * pulls them in, lets build turn them into open strokes and closed fills, and records the extent
 * before painting. The combined outline is kept, and contains tests against that, so a hit test
 * reflects the last draw and not positions set since.
 */
#include "figure/arrow_patch.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

#include "figure/axes.h"
#include "figure/colors.h"

namespace velorim::figure {

namespace {

// Head and body sizes in units of the mutation scale.
constexpr double kHeadLength = 0.4;
constexpr double kHeadHalfWidth = 0.2;
constexpr double kBracketHalfWidth = 1.0;
constexpr double kBracketLeg = 0.2;
constexpr double kSimpleHeadLength = 0.5;
constexpr double kSimpleHeadHalfWidth = 0.25;
constexpr double kSimpleTailHalfWidth = 0.1;
constexpr double kFancyHeadLength = 0.4;
constexpr double kFancyHeadHalfWidth = 0.2;
constexpr double kFancyTailHalfWidth = 0.2;
constexpr double kFancyNeckHalfWidth = 0.05;
constexpr double kFancyNotch = 0.1;
constexpr double kWedgeHalfWidth = 0.15;
constexpr double kShrinkPt = 2.0;

const char* const kStyles[] = {"->", "<-", "<->", "-|>", "<|-|>", "]-", "]-[", "fancy", "simple", "wedge"};

struct Shape {
    QPainterPath strokes;  // open lines
    QPainterPath fills;    // closed, filled and stroked
};

// Tip pulled back so the mitred stroke point lands on the end.
double tip_pullback(double lw) {
    // A mitred corner reaches half the line width divided by the sine of its half angle past the
    // vertex. Here the half angle is atan(0.2 / 0.4), whose sine is about 0.447, so a 2 px line
    // moves the tip back by about 2.24 px.
    return 0.5 * lw / std::sin(std::atan(kHeadHalfWidth / kHeadLength));
}

// All lengths are device pixels: m is the scaled head size and lw the pen width. Line styles fill
// strokes and perhaps fills; the polygon styles use fills alone.
Shape build(const std::string& style, QPointF a, QPointF b, double m, double lw) {
    Shape s;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double len = std::hypot(dx, dy);
    // Written as a negation so that a NaN length is caught too. Coinciding points have no
    // direction, and the shape stays empty.
    if (!(len > 0.0) || !std::isfinite(len)) return s;
    const QPointF u(dx / len, dy / len);
    // The direction u turned by a right angle; offsets of +n and -n give the two sides of the
    // arrow.
    const QPointF n(-u.y(), u.x());
    const bool head_end = style == "->" || style == "<->" || style == "-|>" || style == "<|-|>";
    const bool head_start = style == "<-" || style == "<->" || style == "<|-|>";
    const bool filled_heads = style == "-|>" || style == "<|-|>";
    if (head_end || head_start || style == "]-" || style == "]-[") {
        QPointF tail = a;
        QPointF tip = b;
        // Returns the point where the shaft must end. For a filled head that is its base, so the
        // flat shaft does not show beside the narrow tip; for an open head it is the tip vertex
        // itself. With m at 20 the head is 8 px long and 4 px wide to each side.
        auto head = [&](QPointF end, QPointF dir) {
            const QPointF t = end - dir * tip_pullback(lw);
            const QPointF base = t - dir * (kHeadLength * m);
            const QPointF l = base + QPointF(-dir.y(), dir.x()) * (kHeadHalfWidth * m);
            const QPointF r = base - QPointF(-dir.y(), dir.x()) * (kHeadHalfWidth * m);
            if (filled_heads) {
                QPolygonF tri;
                tri << t << l << r << t;
                s.fills.addPolygon(tri);
                s.fills.closeSubpath();
                return base;
            }
            s.strokes.moveTo(l);
            s.strokes.lineTo(t);
            s.strokes.lineTo(r);
            return t;
        };
        // The legs point along outward, away from the shaft, which meets the middle of the bar.
        auto bracket = [&](QPointF end, QPointF outward) {
            const QPointF p1 = end + n * (kBracketHalfWidth * m);
            const QPointF p2 = end - n * (kBracketHalfWidth * m);
            s.strokes.moveTo(p1 + outward * (kBracketLeg * m));
            s.strokes.lineTo(p1);
            s.strokes.lineTo(p2);
            s.strokes.lineTo(p2 + outward * (kBracketLeg * m));
        };
        if (head_end) tip = head(b, u);
        if (head_start) tail = head(a, -u);
        if (style == "]-" || style == "]-[") bracket(a, -u);
        if (style == "]-[") bracket(b, u);
        // The shaft comes last because the heads above may have moved its ends.
        s.strokes.moveTo(tail);
        s.strokes.lineTo(tip);
        return s;
    }
    QPolygonF poly;
    // The outline runs from the tail to the tip along the +n side and back along the -n side.
    if (style == "simple") {
        const QPointF base = b - u * (kSimpleHeadLength * m);
        poly << a + n * (kSimpleTailHalfWidth * m) << base + n * (kSimpleTailHalfWidth * m)
             << base + n * (kSimpleHeadHalfWidth * m) << b << base - n * (kSimpleHeadHalfWidth * m)
             << base - n * (kSimpleTailHalfWidth * m) << a - n * (kSimpleTailHalfWidth * m);
    } else if (style == "fancy") {
        const QPointF base = b - u * (kFancyHeadLength * m);
        // The first point lies inside the arrow, 0.1 m from the tail towards the tip, and cuts a
        // notch into the tail. The body then narrows from 0.2 m to 0.05 m on each side at the
        // neck.
        poly << a + u * (kFancyNotch * m) << a + n * (kFancyTailHalfWidth * m)
             << base + n * (kFancyNeckHalfWidth * m) << base + n * (kFancyHeadHalfWidth * m) << b
             << base - n * (kFancyHeadHalfWidth * m) << base - n * (kFancyNeckHalfWidth * m)
             << a - n * (kFancyTailHalfWidth * m);
    } else {  // wedge
        poly << a + n * (kWedgeHalfWidth * m) << b << a - n * (kWedgeHalfWidth * m);
    }
    poly << poly.front();
    s.fills.addPolygon(poly);
    s.fills.closeSubpath();
    return s;
}

}  // namespace

bool is_arrow_style(const std::string& style) {
    return std::any_of(std::begin(kStyles), std::end(kStyles), [&](const char* k) { return style == k; });
}

ArrowPatch::ArrowPatch(double x1, double y1, double x2, double y2, const ArrowProps& props)
    : x1_(x1), y1_(y1), x2_(x2), y2_(y2), props_(props) {
    parse_color(props_.color);
    // An unknown style falls back to the filled head instead of failing.
    if (!is_arrow_style(props_.style)) props_.style = "-|>";
    set_zorder(props.zorder);
    // draw reads alpha() and not props_.alpha, so a later change of opacity has to go through
    // set_alpha.
    set_alpha(props.alpha);
}

void ArrowPatch::set_positions(double x1, double y1, double x2, double y2) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
}

void ArrowPatch::draw(RenderContext& ctx) {
    // Cleared before the early returns, so an arrow that is not drawn leaves no old outline to be
    // hit and no old extent.
    outline_ = QPainterPath();
    set_last_extent({});
    if (axes() == nullptr) return;
    const bool frac = props_.coords == Coords::AxesFraction;
    QPointF a = frac ? axes()->axes_fraction_to_device(x1_, y1_) : axes()->project(x1_, y1_);
    QPointF b = frac ? axes()->axes_fraction_to_device(x2_, y2_) : axes()->project(x2_, y2_);
    const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
    const double shrink = ctx.px(kShrinkPt);
    // At this length or below, pulling in both ends would make them meet or cross. A NaN length
    // also stops here.
    if (!(len > 2.0 * shrink)) return;
    const QPointF u((b.x() - a.x()) / len, (b.y() - a.y()) / len);
    a += u * shrink;
    b -= u * shrink;
    // Checked again because props() hands out a mutable reference, through which the style can
    // change after construction.
    const std::string style = is_arrow_style(props_.style) ? props_.style : "-|>";
    const double lw = ctx.px(props_.linewidth_pt);
    const Shape shape = build(style, a, b, ctx.px(props_.mutation_scale), lw);
    outline_ = shape.strokes;
    outline_.addPath(shape.fills);
    // The pen reaches past the path, by half its width along straight edges and further at mitred
    // corners, hence the margin of a full lw.
    QRectF ext = outline_.boundingRect().adjusted(-lw, -lw, lw, lw);
    if (clip_on()) ext = ext.intersected(axes()->device_box());
    set_last_extent(ext);
    ctx.add_extent(ext);
    QPainter* p = ctx.painter();
    // Without a painter the call still measures: outline and extents are already set.
    if (p == nullptr) return;
    p->save();
    apply_clip(ctx);
    p->setRenderHint(QPainter::Antialiasing, true);
    const QColor c = with_alpha(parse_color(props_.color), alpha());
    QPen pen(c, lw);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    // Qt draws a pen of width 0 as a one-pixel line, so no width has to mean no pen.
    p->setPen(lw > 0.0 ? pen : QPen(Qt::NoPen));
    // drawPath would close and fill open lines if a brush were set.
    p->setBrush(Qt::NoBrush);
    p->drawPath(shape.strokes);
    p->setBrush(c);
    p->drawPath(shape.fills);
    p->restore();
}

bool ArrowPatch::contains(QPointF q, double dpi) const {
    if (outline_.isEmpty()) return false;
    if (outline_.contains(q)) return true;
    QPainterPathStroker stroker;
    const double tol = pick_radius_pt() * dpi / 72.0;
    // A stroke spreads half its width to each side, so the tolerance counts twice. At 144 dpi, a
    // 1.5 pt line with a 5 pt radius gives 3 + 20 = 23 px, a reach of 11.5 px. The dpi must match
    // the last draw, since the outline is in its pixels.
    stroker.setWidth(props_.linewidth_pt * dpi / 72.0 + 2.0 * tol);
    return stroker.createStroke(outline_).contains(q);
}

}  // namespace velorim::figure
