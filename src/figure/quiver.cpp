/*
 * Draws a field of arrows whose size is worked out afresh from the axes width at each draw.
 * Quiver::draw first averages the magnitudes, then builds and stores an outline per arrow with
 * arrow_outline, reports the area covered, and paints only if the context has a painter. The
 * stored lengths and outlines therefore describe the last draw, also when it only measured.
 * Colours come from the value array through the norm and colour map, or from the single colour.
 */
#include "figure/quiver.h"

#include <algorithm>
#include <cmath>

#include "figure/axes.h"
#include "figure/colors.h"

namespace velorim::figure {
namespace {

// Shaft width: this fraction of the axes width over max(10, sqrt(n)); head sizes in shaft widths.
constexpr double kShaftWidthFactor = 0.06;
constexpr double kHeadWidth = 3.0;
constexpr double kHeadLength = 5.0;
constexpr double kHeadAxisLength = 4.5;
// The common arrow length is the axes width over this factor times max(10, sqrt(n)).
constexpr double kLengthDivisor = 1.8;
constexpr double kMinArrowsAcross = 10.0;

}  // namespace

QPolygonF arrow_outline(QPointF from, QPointF dir, double length, double width) {
    QPolygonF poly;
    // Written as a negation so that a NaN length also gives an empty outline.
    if (!(length > 0.0)) return poly;
    double hl = kHeadLength * width, hw = kHeadWidth * width, hal = kHeadAxisLength * width, sw = width;
    if (length < hl) {
        // Too short for a full head: the whole arrow becomes a smaller head.
        const double s = length / hl;
        // Scaling the four sizes alike keeps the shape. With width 2 the full head is 10 long; at
        // length 4 the scale is 0.4, leaving a head 4 long and 2.4 wide on a shaft 0.8 wide.
        hl *= s;
        hw *= s;
        hal *= s;
        sw *= s;
    }
    const QPointF n(-dir.y(), dir.x());
    auto at = [&](double along, double across) { return from + along * dir + across * n; };
    // Seven points, from one tail corner round the tip to the other. The barbs lie further back
    // than the points where the head meets the shaft, which sweeps the head backwards.
    poly << at(0, -sw / 2) << at(length - hal, -sw / 2) << at(length - hl, -hw / 2) << at(length, 0)
         << at(length - hl, hw / 2) << at(length - hal, sw / 2) << at(0, sw / 2);
    return poly;
}

Quiver::Quiver(std::vector<double> x, std::vector<double> y, std::vector<double> u, std::vector<double> v,
               std::vector<double> values, const QuiverProps& props)
    : ScalarMappable(props.cmap, props.norm), x_(std::move(x)), y_(std::move(y)), u_(std::move(u)),
      v_(std::move(v)), values_(std::move(values)), color_(parse_color(props.color)), pivot_(props.pivot) {
    // Coordinates and components are cut to the shortest of the four, so one index is valid in
    // each of them.
    const size_t n = std::min({x_.size(), y_.size(), u_.size(), v_.size()});
    x_.resize(n), y_.resize(n), u_.resize(n), v_.resize(n);
    // A value array of the wrong length is dropped whole, before the norm is scaled, so it affects
    // neither the colours nor the range.
    if (!values_.empty() && values_.size() != n) values_.clear();
    norm()->autoscale_if_unset(values_);
    set_alpha(props.alpha);
    set_zorder(props.zorder);
    set_label(props.label);
}

QColor Quiver::arrow_color(size_t i) const {
    // A missing value costs only its own arrow the map colour; the arrow is still drawn, in the
    // plain colour.
    if (values_.empty() || !std::isfinite(values_[i])) return with_alpha(color_, alpha());
    return color_of(values_[i], alpha());
}

void Quiver::draw(RenderContext& ctx) {
    // Reset before the early return, so results of an earlier draw never linger and both lists
    // keep one entry per arrow.
    lengths_.assign(x_.size(), 0.0);
    outlines_.assign(x_.size(), QPolygonF());
    set_last_extent({});
    if (axes() == nullptr || x_.empty()) return;
    const double width_px = axes()->device_box().width();
    double sum = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < x_.size(); ++i) {
        const double m = std::hypot(u_[i], v_[i]);
        // Zero vectors count and pull the mean down, while NaN or infinite ones are left out so
        // they cannot spoil the lengths of the others.
        if (std::isfinite(m)) sum += m, ++count;
    }
    // With no usable or only zero vectors the mean falls back to 1, which keeps the division below
    // defined.
    const double mean = (count > 0 && sum > 0.0) ? sum / static_cast<double>(count) : 1.0;
    const double across = std::max(kMinArrowsAcross, std::sqrt(static_cast<double>(x_.size())));
    // On axes 500 px wide, 25 arrows give across 10, a common length of 27.8 px and a shaft of 3
    // px; 400 arrows give across 20 and half of both.
    const double unit = width_px / (kLengthDivisor * across);
    const double shaft = kShaftWidthFactor * width_px / across;
    QRectF ext;
    for (size_t i = 0; i < x_.size(); ++i) {
        const double m = std::hypot(u_[i], v_[i]);
        // Skipped arrows keep length 0 and an empty outline, which the painting loop passes over.
        if (!std::isfinite(m) || !std::isfinite(x_[i]) || !std::isfinite(y_[i]) || m == 0.0) continue;
        // Directions are taken on the screen (y up), whatever the data aspect.
        const QPointF dir(u_[i] / m, -v_[i] / m);
        // A vector twice the mean magnitude is drawn two units long.
        const double len = m / mean * unit;
        const QPointF at = axes()->project(x_[i], y_[i]);
        // How far the tail sits behind the data point; a pivot other than "tip" or "tail" is
        // treated as the middle.
        const double back = pivot_ == "tip" ? len : (pivot_ == "tail" ? 0.0 : 0.5 * len);
        lengths_[i] = len;
        outlines_[i] = arrow_outline(at - back * dir, dir, len, shaft);
        ext |= outlines_[i].boundingRect();
    }
    if (clip_on()) ext = ext.intersected(axes()->device_box());
    set_last_extent(ext);
    // Must come before the painter check, or a pass that only measures would miss the arrows.
    if (!ext.isEmpty()) ctx.add_extent(ext);
    QPainter* p = ctx.painter();
    if (p == nullptr) return;
    p->save();
    apply_clip(ctx);
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    for (size_t i = 0; i < outlines_.size(); ++i) {
        if (outlines_[i].isEmpty()) continue;
        p->setBrush(arrow_color(i));
        p->drawPolygon(outlines_[i]);
    }
    p->restore();
}

DataLimits Quiver::data_limits() const {
    DataLimits lim;
    // Only the anchor points count: arrow lengths are in pixels and depend on the axes size, so an
    // arrow may reach beyond these limits.
    for (size_t i = 0; i < x_.size(); ++i) lim.add(x_[i], y_[i]);
    return lim;
}

void Quiver::draw_legend_handle(RenderContext& ctx, const QRectF& box) const {
    QPainter* p = ctx.painter();
    if (p == nullptr) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    // With a value array the handle takes the colour at the top of the norm's range, since no
    // single arrow stands for them all.
    p->setBrush(values_.empty() ? with_alpha(color_, alpha()) : color_of(norm()->vmax(), alpha()));
    p->drawPolygon(arrow_outline(QPointF(box.left(), box.center().y()), QPointF(1, 0), box.width(), ctx.px(1.5)));
    p->restore();
}

std::shared_ptr<Quiver> quiver(Axes& axes, std::vector<double> x, std::vector<double> y, std::vector<double> u,
                               std::vector<double> v, std::vector<double> values, const QuiverProps& props) {
    return axes.add(std::make_shared<Quiver>(std::move(x), std::move(y), std::move(u), std::move(v),
                                             std::move(values), props));
}

}  // namespace velorim::figure
