/*
 * Draws the band between two curves as one closed polygon for each unbroken run of samples. The
 * constructor trims the data to a common length, and draw projects it through the axes and keeps
 * the polygons in device pixels. The hit test reads those stored polygons, so it answers for the
 * last draw and finds nothing before the first.
 */
#include "figure/fill_between.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "figure/axes.h"
#include "figure/colors.h"

namespace velorim::figure {

FillBetween::FillBetween(std::vector<double> x, std::vector<double> y1, std::vector<double> y2,
                         const FillProps& props, QColor face)
    : x_(std::move(x)), y1_(std::move(y1)), y2_(std::move(y2)), face_(face),
      edge_(parse_color(props.edgecolor)), linewidth_pt_(props.linewidth_pt) {
    const std::size_t n = std::min({x_.size(), y1_.size(), y2_.size()});
    x_.resize(n);
    y1_.resize(n);
    y2_.resize(n);
    set_label(props.label);
    set_alpha(props.alpha);
    set_zorder(props.zorder);
}

// Each edge is judged by itself: a sample whose y1 is NaN still adds its y2 to the limits,
// although draw breaks the band there.
DataLimits FillBetween::data_limits() const {
    DataLimits lim;
    for (std::size_t i = 0; i < x_.size(); ++i) {
        if (!std::isfinite(x_[i])) continue;
        if (std::isfinite(y1_[i])) lim.add(x_[i], y1_[i]);
        if (std::isfinite(y2_[i])) lim.add(x_[i], y2_[i]);
    }
    return lim;
}

void FillBetween::draw(RenderContext& ctx) {
    polygons_.clear();
    set_last_extent({});
    if (axes() == nullptr) return;
    QPolygonF upper;
    QPolygonF lower;
    // Closes the current run: along the upper points, then back along the lower ones. With five
    // samples and a NaN at index 2, samples 0, 1 and 3, 4 give two polygons of four points each. A
    // run of one sample has no width and is dropped.
    auto flush = [&] {
        if (upper.size() >= 2) {
            QPolygonF poly = upper;
            for (auto it = lower.rbegin(); it != lower.rend(); ++it) poly << *it;
            polygons_.push_back(poly);
        }
        upper.clear();
        lower.clear();
    };
    // On a log y axis an edge at zero or below runs along the view's low edge, as matplotlib
    // clips it; a sample with no place on a log x axis breaks the band.
    const auto [y_lo, y_hi] = axes()->ylim();
    // The smaller limit is taken because ylim may be inverted; the x used here is arbitrary, as
    // just the y coordinate is kept.
    const double low_y = axes()->project(axes()->xlim().first, std::min(y_lo, y_hi)).y();
    const auto edge = [&](QPointF p) { return std::isfinite(p.y()) ? p : QPointF(p.x(), low_y); };
    for (std::size_t i = 0; i < x_.size(); ++i) {
        const QPointF a = axes()->project(x_[i], y1_[i]);
        if (std::isfinite(x_[i]) && std::isfinite(y1_[i]) && std::isfinite(y2_[i]) && std::isfinite(a.x())) {
            upper << edge(a);
            lower << edge(axes()->project(x_[i], y2_[i]));
        } else {
            flush();
        }
    }
    flush();
    QRectF ext;
    for (const auto& poly : polygons_) ext = ext.isNull() ? poly.boundingRect() : ext.united(poly.boundingRect());
    if (clip_on() && !ext.isNull()) ext = ext.intersected(axes()->device_box());
    set_last_extent(ext);
    ctx.add_extent(ext);
    QPainter* p = ctx.painter();
    if (p == nullptr) return;
    p->save();
    apply_clip(ctx);
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setBrush(with_alpha(face_, alpha()));
    const double lw = ctx.px(linewidth_pt_);
    // Qt draws a pen of width 0 as a one-pixel line, so a zero line width has to become NoPen to
    // leave the band without an edge.
    p->setPen(lw > 0.0 && edge_.alpha() > 0 ? QPen(with_alpha(edge_, alpha()), lw) : QPen(Qt::NoPen));
    for (const auto& poly : polygons_) p->drawPolygon(poly);
    p->restore();
}

bool FillBetween::contains(QPointF q, double dpi) const {
    return std::any_of(polygons_.begin(), polygons_.end(),
                       [&](const QPolygonF& poly) { return poly.containsPoint(q, Qt::OddEvenFill); });
}

void FillBetween::draw_legend_handle(RenderContext& ctx, const QRectF& box) const {
    if (QPainter* p = ctx.painter()) {
        p->fillRect(box, with_alpha(face_, alpha()));
    }
}

}  // namespace velorim::figure
