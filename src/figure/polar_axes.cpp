/*
 * Draws a polar plot in the circle whose diameter is the width of the device box. The x limits
 * hold theta in radians and the y limits hold r, with the lower r limit at the centre and the
 * upper one on the rim. Data, grid circles and radial labels all get their radius from
 * radius_fraction, which keeps them aligned. Drawing settles the r limits first, since ticks and
 * radii depend on them, then paints from the disc upwards to the legend.
 */
#include "figure/polar_axes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "figure/colors.h"
#include "figure/legend.h"
#include "figure/line2d.h"
#include "figure/text.h"

namespace velorim::figure {
namespace {

constexpr int kThetaGridLines = 8;
// Halfway between the spokes at 0 and 45 degrees, so the radial labels do not sit on a spoke.
constexpr double kRadialLabelAngleDeg = 22.5;
constexpr double kRadialMargin = 0.05;
constexpr double kThetaLabelPadPt = 6.0;
constexpr const char* kDegree = "\u00b0";

}  // namespace

// The x limits span one full turn, but project does not read them: theta is used as it comes.
PolarAxes::PolarAxes(Figure& figure, Box position) : SquareAxes(figure, position) {
    grid().visible = true;
    set_xlim(0.0, 2.0 * std::numbers::pi);
}

// Spokes are 45 degrees apart, starting at 0; the full turn is left out because it would repeat
// the first.
std::vector<double> PolarAxes::theta_ticks() {
    std::vector<double> t;
    for (int k = 0; k < kThetaGridLines; ++k) t.push_back(2.0 * std::numbers::pi * k / kThetaGridLines);
    return t;
}

// Entries match theta_ticks by index, and draw_decorations relies on entry 2 being the 90 degree
// label. The division is in integers, so a line count that does not divide 360 would give
// truncated labels.
std::vector<std::string> PolarAxes::theta_labels() {
    std::vector<std::string> out;
    for (int k = 0; k < kThetaGridLines; ++k) out.push_back(std::to_string(360 * k / kThetaGridLines) + kDegree);
    return out;
}

// Acts only while r_auto_ is set, and always puts 0 at the centre. Data from 2 to 10 gives an
// upper limit of 10.4; data all at 10 has no span, so the margin is taken from the value itself
// and the limit is 10.5. Without a positive r the view falls back to 0 to 1.
void PolarAxes::autoscale_view() {
    if (!r_auto_) return;
    const DataLimits lim = data_limits();
    if (!lim.has_y() || !(lim.ymax > 0.0)) {
        set_ylim(0.0, 1.0);
        return;
    }
    const double span = lim.ymax - std::min(lim.ymin, lim.ymax);
    set_ylim(0.0, lim.ymax + kRadialMargin * (span > 0.0 ? span : lim.ymax));
}

// The result is not clamped: r above the upper limit gives more than 1, r below the lower one a
// negative fraction. Empty or reversed limits put everything at the centre instead of dividing by
// zero.
double PolarAxes::radius_fraction(double r) const {
    const double lo = yview().lo, hi = yview().hi;
    return hi > lo ? (r - lo) / (hi - lo) : 0.0;
}

// Theta runs counter-clockwise from the right; the sine is subtracted because device y grows
// downwards. With limits 0 to 10 and a box 200 wide centred on (100, 100), theta of pi/2 and r of
// 5 land on (100, 50). A negative fraction comes out on the opposite side of the centre.
QPointF PolarAxes::project(double theta, double r) const {
    const QRectF b = device_box();
    const double R = 0.5 * b.width() * radius_fraction(r);
    return {b.center().x() + R * std::cos(theta), b.center().y() - R * std::sin(theta)};
}

// Surplus entries of the longer input are ignored, and previous content of out is replaced.
void PolarAxes::project(std::span<const double> theta, std::span<const double> r, std::vector<QPointF>& out) const {
    const size_t n = std::min(theta.size(), r.size());
    out.resize(n);
    for (size_t i = 0; i < n; ++i) out[i] = project(theta[i], r[i]);
}

// Inverse of project, returning theta as x and r as y. atan2 gives angles from -pi to pi, so
// negative ones are shifted by a turn to match the 0 to 2 pi limits. Positions outside the circle
// still convert, to an r beyond the upper limit.
std::optional<QPointF> PolarAxes::device_to_data(QPointF p) const {
    const QRectF b = device_box();
    if (b.width() <= 0.0) return std::nullopt;
    const double dx = p.x() - b.center().x(), dy = b.center().y() - p.y();
    double theta = std::atan2(dy, dx);
    if (theta < 0.0) theta += 2.0 * std::numbers::pi;
    const double frac = std::hypot(dx, dy) / (0.5 * b.width());
    return QPointF(theta, yview().lo + frac * (yview().hi - yview().lo));
}

// Missing labels are filled with empty strings so that values and labels stay the same length;
// draw_decorations indexes both with one counter.
TickSet PolarAxes::rticks(const RenderContext& ctx) const {
    const TickSet all = yticks(ctx);
    TickSet t;
    t.offset_text = all.offset_text;
    for (size_t i = 0; i < all.values.size(); ++i) {
        // The centre carries no tick.
        if (std::abs(all.values[i] - yview().lo) <= 1e-12 * std::max(1.0, std::abs(yview().hi))) continue;
        t.values.push_back(all.values[i]);
        t.labels.push_back(i < all.labels.size() ? all.labels[i] : "");
    }
    return t;
}

// The order is also the stacking order: the grid lies under the artists, while frame, labels and
// legend lie over them.
void PolarAxes::draw(RenderContext& ctx) {
    autoscale_view();
    layout(ctx);
    draw_background(ctx);
    const TickSet rt = rticks(ctx);
    if (!axis_off() && grid().visible) draw_polar_grid(ctx, rt);
    draw_artists(ctx);
    draw_decorations(ctx);
    if (Legend* legend = get_legend(); legend && legend->visible()) legend->draw(ctx);
}

void PolarAxes::draw_background(RenderContext& ctx) {
    QPainter* p = ctx.painter();
    if (axis_off() || p == nullptr) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    p->setBrush(facecolor());
    p->drawEllipse(device_box());
    p->restore();
}

void PolarAxes::draw_polar_grid(RenderContext& ctx, const TickSet& rt) {
    QPainter* p = ctx.painter();
    if (p == nullptr) return;
    const GridStyle& g = grid();
    QColor c = g.color;
    c.setAlphaF(g.alpha);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(c, ctx.px(g.linewidth_pt));
    // Qt's default square cap would lengthen each dash and narrow the gaps.
    pen.setCapStyle(Qt::FlatCap);
    if (!dash_pattern(g.linestyle).isEmpty()) pen.setDashPattern(dash_pattern(g.linestyle));
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    const QRectF b = device_box();
    const QPointF centre = b.center();
    for (double r : rt.values) {
        const double R = 0.5 * b.width() * radius_fraction(r);
        // Circles at the centre, on the rim or beyond it are skipped; the rim is where
        // draw_decorations puts the frame, and the small tolerance absorbs rounding.
        if (R > 0.0 && R < 0.5 * b.width() * (1.0 - 1e-9)) p->drawEllipse(centre, R, R);
    }
    for (double t : theta_ticks())
        p->drawLine(centre, QPointF(centre.x() + 0.5 * b.width() * std::cos(t), centre.y() - 0.5 * b.width() * std::sin(t)));
    p->restore();
}

void PolarAxes::draw_decorations(RenderContext& ctx) {
    QPainter* p = ctx.painter();
    const QRectF b = device_box();
    const QPointF centre = b.center();
    const double R = 0.5 * b.width();
    if (!axis_off()) {
        // The left spine's style stands for the whole circular frame.
        const Spine& frame = spine("left");
        if (p && frame.visible) {
            p->save();
            p->setRenderHint(QPainter::Antialiasing, true);
            p->setPen(QPen(frame.color, ctx.px(frame.width_pt)));
            p->setBrush(Qt::NoBrush);
            p->drawEllipse(b);
            p->restore();
        }
        // Reported even without a painter or with a hidden frame, so the circle still counts
        // towards the extent.
        ctx.add_extent(b);
        const AxisStyle& xs = xaxis();
        if (xs.labels_visible) {
            TextProps tp;
            tp.font.size_pt = xs.label_size_pt;
            tp.color = to_hex(xs.label_color);
            tp.ha = "center";
            tp.va = "center";
            const auto ticks = theta_ticks();
            const auto labels = theta_labels();
            for (size_t k = 0; k < ticks.size(); ++k) {
                const QRectF size = ctx.text_size(labels[k], tp.font);
                // Push the label out until its box clears the circle in that direction.
                const double reach = 0.5 * std::abs(size.width() * std::cos(ticks[k])) +
                                     0.5 * std::abs(size.height() * std::sin(ticks[k]));
                // For a label 30 wide and 12 high, reach is 15 at 0 degrees and 6 at 90, so its
                // near edge stays the pad away from the circle in both cases.
                const double d = R + ctx.px(kThetaLabelPadPt) + reach;
                draw_text_at(ctx, QPointF(centre.x() + d * std::cos(ticks[k]), centre.y() - d * std::sin(ticks[k])),
                             labels[k], tp);
            }
        }
        const AxisStyle& ys = yaxis();
        if (ys.labels_visible) {
            TextProps tp;
            tp.font.size_pt = ys.label_size_pt;
            tp.color = to_hex(ys.label_color);
            tp.ha = "left";
            tp.va = "bottom";
            const TickSet rt = rticks(ctx);
            const double a = kRadialLabelAngleDeg * std::numbers::pi / 180.0;
            for (size_t k = 0; k < rt.values.size(); ++k) {
                const double rr = R * radius_fraction(rt.values[k]);
                draw_text_at(ctx, QPointF(centre.x() + rr * std::cos(a), centre.y() - rr * std::sin(a)), rt.labels[k], tp);
            }
        }
    }
    // The title clears the 90° label above the circle.
    if (!title().empty() && !axis_off() && xaxis().labels_visible) {
        const std::string text = title();
        const double size = title_size_pt(), pad = title_pad_pt();
        FontSpec font;
        font.size_pt = xaxis().label_size_pt;
        // Entry 2 is the 90 degree label; its pixel height is converted to points, the unit of the
        // title pad.
        const double label_pt = ctx.text_size(theta_labels()[2], font).height() * 72.0 / ctx.dpi();
        // The larger pad is set just for this draw and then put back. Without the second set_title
        // the pad would grow with each redraw, so nothing may return between the two calls.
        set_title(text, size, pad + kThetaLabelPadPt + label_pt, title_bold());
        draw_title(ctx);
        set_title(text, size, pad, title_bold());
        return;
    }
    draw_title(ctx);
}

}  // namespace velorim::figure
