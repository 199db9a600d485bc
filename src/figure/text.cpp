/*
 * Places, rotates and paints a block of text lines, with an optional box behind it. draw_text_at()
 * does the geometry and painting and keeps no state, so other artists can call it directly.
 * Text::draw() turns its coordinates into a device anchor, calls it, and keeps the returned
 * polygon, which contains() tests until the next draw.
 */
#include "figure/text.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "figure/axes.h"
#include "figure/colors.h"
#include "figure/fancy_box.h"
#include "figure/figure.h"
#include "figure/geometry.h"

namespace velorim::figure {

QPolygonF draw_text_at(RenderContext& ctx, QPointF anchor, const std::string& text,
                       const TextProps& props) {
    if (!std::isfinite(anchor.x()) || !std::isfinite(anchor.y())) {
        return {};
    }
    const QFont font = ctx.font(props.font);
    const QFontMetricsF fm(font, ctx.device());
    const QStringList lines = QString::fromStdString(text).split('\n');
    const RenderContext::LineMetrics lm = ctx.line_metrics(props.font, props.linespacing);
    const double line_h = lm.height;
    const double step = lm.step;
    double width = 0.0;
    for (const QString& l : lines) width = std::max(width, fm.horizontalAdvance(l));
    // An empty string still splits into one line, so the height is at least line_h. Three lines
    // with line_h 12 and step 14 give 12 + 2 * 14 = 40.
    const double height = line_h + (lines.size() - 1) * std::max(step, 0.0);

    // Text block in a frame whose origin is the anchor, y down.
    double left = 0.0;
    if (props.ha == "center") left = -0.5 * width;
    else if (props.ha == "right") left = -width;
    // With height 40, line_h 12 and ascent 9, the baseline case gives top = -28 - 9 = -37; the
    // third line is then drawn at -37 + 9 + 28 = 0, on the anchor.
    double top = 0.0;
    if (props.va == "top") top = 0.0;
    else if (props.va == "center" || props.va == "center_baseline") top = -0.5 * height;
    else if (props.va == "bottom") top = -height;
    else top = -(height - line_h) - lm.ascent;  // baseline of the last line on the anchor
    const QRectF block(left, top, width, height);
    const double pad = props.has_box ? props.box.pad * ctx.px(props.font.size_pt) : 0.0;
    const QRectF framed = block.adjusted(-pad, -pad, pad, pad);

    QTransform to_device;
    to_device.translate(anchor.x(), anchor.y());
    // Device y points down, so the negated angle makes positive degrees turn counterclockwise on
    // screen.
    to_device.rotate(-props.rotation_deg);
    if (props.rotation_deg != 0.0 && props.rotation_mode != "anchor") {
        // Align the rotated box instead: shift so its (ha, va) point lands on the anchor.
        QTransform turn;
        turn.rotate(-props.rotation_deg);
        // The unpadded block is used, so a box does not shift the text. A 40 x 10 block turned by
        // 90 degrees spans x 0..10 and y -40..0; "center" and "top" then pick the point (5, -40).
        const QRectF unaligned = block.translated(-block.left(), -block.top());
        const QRectF rb = turn.map(QPolygonF(unaligned)).boundingRect();
        double ax = rb.left();
        if (props.ha == "center") ax = rb.center().x();
        else if (props.ha == "right") ax = rb.right();
        // Baseline alignment falls back to the bottom of the rotated bounds here.
        double ay = rb.bottom();
        if (props.va == "top") ay = rb.top();
        else if (props.va == "center" || props.va == "center_baseline") ay = rb.center().y();
        // Where the anchor-frame origin falls in the turned block. Adding it below cancels the
        // left/top offset already in the block, which would otherwise be applied twice.
        const QPointF origin = turn.map(QPointF(-block.left(), -block.top()));
        to_device = QTransform();
        to_device.translate(anchor.x() - ax + origin.x(), anchor.y() - ay + origin.y());
        to_device.rotate(-props.rotation_deg);
    }
    const QPolygonF outline = to_device.map(QPolygonF(framed));
    ctx.add_extent(outline.boundingRect());

    QPainter* p = ctx.painter();
    if (p == nullptr || (text.empty() && !props.has_box)) {
        return outline;
    }
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setRenderHint(QPainter::TextAntialiasing, true);
    // Combined with the painter's current transform, so the drawing below works in the unrotated
    // block frame.
    p->setTransform(to_device, true);
    if (props.has_box) {
        const double a = props.box.alpha * props.alpha;
        const QColor face = with_alpha(parse_color(props.box.facecolor), a);
        const QColor edge = with_alpha(parse_color(props.box.edgecolor), a);
        const double lw = ctx.px(props.box.linewidth_pt);
        // A QPen of width 0 would still draw a hairline, hence the explicit NoPen.
        p->setPen(lw > 0.0 && edge.alpha() > 0 ? QPen(edge, lw) : QPen(Qt::NoPen));
        p->setBrush(face);
        p->drawPath(fancy_box_path(framed, props.box.style, pad));
    }
    p->setFont(font);
    p->setPen(with_alpha(parse_color(props.color), props.alpha));
    for (int i = 0; i < lines.size(); ++i) {
        const double lw = fm.horizontalAdvance(lines[i]);
        double x = left;
        if (props.ha == "center") x = left + 0.5 * (width - lw);
        else if (props.ha == "right") x = left + width - lw;
        p->drawText(QPointF(x, top + lm.ascent + i * step), lines[i]);
    }
    p->restore();
    return outline;
}

Text::Text(double x, double y, std::string text, const TextProps& props)
    : x_(x), y_(y), text_(std::move(text)), props_(props) {
    parse_color(props_.color);
    if (props_.has_box) {
        parse_color(props_.box.facecolor);
        parse_color(props_.box.edgecolor);
    }
    set_zorder(props.zorder);
    set_alpha(props.alpha);
    set_clip_on(false);
}

void Text::draw(RenderContext& ctx) {
    // Cleared first so that an early return leaves no old outline for contains() to hit.
    outline_.clear();
    set_last_extent({});
    if (axes() == nullptr) return;
    QPointF anchor;
    switch (props_.coords) {
        case Coords::Data: anchor = axes()->project(x_, y_); break;
        case Coords::AxesFraction: anchor = axes()->axes_fraction_to_device(x_, y_); break;
        case Coords::FigureFraction:
            anchor = ctx.figure_to_device().map(x_, y_);
            break;
    }
    // The test looks at the anchor alone: text anchored inside the axes may still run past their
    // edge.
    if (props_.coords == Coords::Data && clip_on() && !axes()->device_box().contains(anchor)) {
        return;
    }
    TextProps p = props_;
    // The artist's alpha replaces the one in props_, so a later write to props().alpha does not
    // affect drawing.
    p.alpha = alpha();
    outline_ = draw_text_at(ctx, anchor, text_, p);
    set_last_extent(outline_.boundingRect());
}

bool Text::contains(QPointF q, double dpi) const {
    return polygon_hit(outline_, q, pick_radius_pt() * dpi / 72.0);
}

}  // namespace velorim::figure
