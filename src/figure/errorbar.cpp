/*
 * Draws points with error bars and answers the layout, picking and legend queries for them. The
 * constructor settles lengths and unknown style names; draw projects the samples to device pixels,
 * records points and extent, and paints if there is a painter. contains works from the points the
 * last draw left, so hit tests follow that layout and find nothing before a first draw.
 */
#include "figure/errorbar.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "figure/axes.h"
#include "figure/colors.h"
#include "figure/line2d.h"

namespace velorim::figure {

namespace {
constexpr double kMarkerEdgePt = 1.0;
const std::string kDefaultMarker = "o";

// Lets error lists be shorter than the data or empty: a missing entry counts as no error.
double at(const std::vector<double>& v, std::size_t i) { return i < v.size() ? v[i] : 0.0; }
}  // namespace

ErrorBar::ErrorBar(std::vector<double> x, std::vector<double> y, std::vector<double> yerr,
                   const ErrorBarProps& props, QColor color)
    : x_(std::move(x)), y_(std::move(y)), yerr_(std::move(yerr)), props_(props), color_(color) {
    // Five x values with three y values leave three points. The error lists are not trimmed, as
    // at() copes with any length.
    const std::size_t n = std::min(x_.size(), y_.size());
    x_.resize(n);
    y_.resize(n);
    if (!is_known_marker(props_.marker)) props_.marker = kDefaultMarker;
    // An unknown line style turns the connecting line off, while an unknown marker above falls
    // back to a visible one.
    if (!is_known_linestyle(props_.linestyle)) props_.linestyle.clear();
    set_label(props.label);
    set_alpha(props.alpha);
    set_zorder(props.zorder);
}

DataLimits ErrorBar::data_limits() const {
    DataLimits lim;
    for (std::size_t i = 0; i < x_.size(); ++i) {
        if (!std::isfinite(x_[i]) || !std::isfinite(y_[i])) continue;
        // The sign of an error is ignored and a non-finite one counts as 0, so the point itself
        // still widens the limits. With x = 2, dx = 0.5, y = 10 and dy = 3 the corners added are
        // (1.5, 7) and (2.5, 13).
        const double dy = std::isfinite(at(yerr_, i)) ? std::abs(at(yerr_, i)) : 0.0;
        const double dx = std::isfinite(at(props_.xerr, i)) ? std::abs(at(props_.xerr, i)) : 0.0;
        lim.add(x_[i] - dx, y_[i] - dy);
        lim.add(x_[i] + dx, y_[i] + dy);
    }
    return lim;
}

void ErrorBar::draw(RenderContext& ctx) {
    // Cleared before the early return, so a draw without axes leaves no stale points or extent
    // behind.
    points_.clear();
    set_last_extent({});
    if (axes() == nullptr) return;
    const double cap = ctx.px(props_.capsize_pt);
    const double ms = ctx.px(props_.markersize_pt);
    QRectF ext;
    struct Bar { QPointF a, b; bool vertical; bool a_cut = false; };
    std::vector<Bar> bars;
    // On a log axis a bar reaching zero or below ends at the low edge of the view, as
    // matplotlib clips it; a point there is not drawn at all.
    // Named values, not structured bindings: clang cannot capture those in the lambda below.
    const double x_low = std::min(axes()->xlim().first, axes()->xlim().second);
    const double y_low = std::min(axes()->ylim().first, axes()->ylim().second);
    // On a log y axis, y = 5 with an error of 8 puts the low end at -3, which has no finite
    // position. The bar then starts at y_low, and a_cut suppresses the cap at that end.
    const auto bar = [&](QPointF low, QPointF high, bool vertical, double x, double y) {
        if (std::isfinite(low.x()) && std::isfinite(low.y())) return Bar{low, high, vertical};
        const QPointF edge = vertical ? axes()->project(x, y_low) : axes()->project(x_low, y);
        return Bar{edge, high, vertical, true};
    };
    for (std::size_t i = 0; i < x_.size(); ++i) {
        if (!std::isfinite(x_[i]) || !std::isfinite(y_[i])) continue;
        const QPointF c = axes()->project(x_[i], y_[i]);
        if (!std::isfinite(c.x()) || !std::isfinite(c.y())) continue;
        points_.push_back(c);
        const double dy = at(yerr_, i);
        if (std::isfinite(dy) && dy != 0.0) {
            bars.push_back(bar(axes()->project(x_[i], y_[i] - std::abs(dy)),
                               axes()->project(x_[i], y_[i] + std::abs(dy)), true, x_[i], y_[i]));
        }
        const double dx = at(props_.xerr, i);
        if (std::isfinite(dx) && dx != 0.0) {
            bars.push_back(bar(axes()->project(x_[i] - std::abs(dx), y_[i]),
                               axes()->project(x_[i] + std::abs(dx), y_[i]), false, x_[i], y_[i]));
        }
        // ms is the full marker size used as a half side, so the box leaves room around the
        // marker.
        QRectF r(c.x() - ms, c.y() - ms, 2 * ms, 2 * ms);
        ext = ext.isNull() ? r : ext.united(r);
    }
    for (const Bar& b : bars) {
        // Device y grows downwards, so a rectangle from the low end to the high end has negative
        // height until normalized. The margin covers the caps, which reach cap pixels to each
        // side.
        ext = ext.united(QRectF(b.a, b.b).normalized().adjusted(-cap, -cap, cap, cap));
    }
    if (clip_on() && !ext.isNull()) ext = ext.intersected(axes()->device_box());
    set_last_extent(ext);
    ctx.add_extent(ext);
    QPainter* p = ctx.painter();
    // A pass without a painter ends here, with the points and the extent already recorded for
    // layout and hit tests.
    if (p == nullptr) return;
    p->save();
    apply_clip(ctx);
    p->setRenderHint(QPainter::Antialiasing, true);
    const QColor c = with_alpha(color_, alpha());
    if (!props_.linestyle.empty() && points_.size() > 1) {
        QPen pen(c, ctx.px(props_.linewidth_pt));
        if (props_.linestyle != "-") pen.setDashPattern(dash_pattern(props_.linestyle));
        p->setPen(pen);
        p->drawPolyline(points_.data(), static_cast<int>(points_.size()));
    }
    QPen bar_pen(c, ctx.px(props_.elinewidth_pt));
    // Flat ends stop the bar exactly at its value; Qt's default square cap would add half the pen
    // width.
    bar_pen.setCapStyle(Qt::FlatCap);
    p->setPen(bar_pen);
    for (const Bar& b : bars) {
        p->drawLine(b.a, b.b);
        if (cap <= 0.0) continue;
        for (QPointF e : {b.a, b.b}) {
            if (e == b.a && b.a_cut) continue;  // its cap lies far outside the view
            if (b.vertical) p->drawLine(QPointF(e.x() - cap, e.y()), QPointF(e.x() + cap, e.y()));
            else p->drawLine(QPointF(e.x(), e.y() - cap), QPointF(e.x(), e.y() + cap));
        }
    }
    if (!props_.marker.empty()) {
        // Markers come last so that they cover the line and the bars.
        for (const QPointF& m : points_) draw_marker(*p, props_.marker, m, ms, c, c, ctx.px(kMarkerEdgePt));
    }
    p->restore();
}

bool ErrorBar::contains(QPointF q, double dpi) const {
    // Points are turned into pixels by dpi / 72: at 144 dpi a 6 pt marker adds 6 px to the pick
    // radius. Distances are measured to the point centres, so the bars themselves do not count.
    const double tol = pick_radius_pt() * dpi / 72.0 + 0.5 * props_.markersize_pt * dpi / 72.0;
    return std::any_of(points_.begin(), points_.end(),
                       [&](QPointF m) { return std::hypot(m.x() - q.x(), m.y() - q.y()) <= tol; });
}

void ErrorBar::draw_legend_handle(RenderContext& ctx, const QRectF& box) const {
    QPainter* p = ctx.painter();
    if (p == nullptr) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    const QColor c = with_alpha(color_, alpha());
    const QPointF m = box.center();
    const double half = 0.5 * box.height() + ctx.px(1.0);
    // cap is half the length of the cap line, so this limit keeps the whole line within half the
    // box width: in a box 20 px wide it spans at most 10.
    const double cap = std::min(ctx.px(props_.capsize_pt), 0.25 * box.width());
    p->setPen(QPen(c, ctx.px(props_.elinewidth_pt)));
    if (!props_.linestyle.empty()) p->drawLine(QPointF(box.left(), m.y()), QPointF(box.right(), m.y()));
    p->drawLine(QPointF(m.x(), m.y() - half), QPointF(m.x(), m.y() + half));
    p->drawLine(QPointF(m.x() - cap, m.y() - half), QPointF(m.x() + cap, m.y() - half));
    p->drawLine(QPointF(m.x() - cap, m.y() + half), QPointF(m.x() + cap, m.y() + half));
    if (!props_.marker.empty()) draw_marker(*p, props_.marker, m, ctx.px(props_.markersize_pt), c, c, ctx.px(kMarkerEdgePt));
    p->restore();
}

}  // namespace velorim::figure
