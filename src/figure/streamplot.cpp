/*
 * Computes streamlines once, at construction, and strokes them with an arrowhead on each draw. The
 * constructor settles whether lines are coloured by value, sets up the norm and takes the data
 * limits from the grid's corners. draw() projects the stored points through the axes, collects
 * their bounds, and paints only when there is a painter, so a measuring pass reports the same
 * extent. Line and arrow colours both come from color_at().
 */
#include "figure/point_bounds.h"
#include "figure/streamplot.h"

#include <cmath>

#include <QPainterPath>

#include "figure/axes.h"
#include "figure/colors.h"

namespace velorim::figure {
namespace {

// The direction arrow's head at arrow size 1, in points: its length and full width.
constexpr double kArrowLengthPt = 4.0;
constexpr double kArrowWidthPt = 4.0;

}  // namespace

Streamplot::Streamplot(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& u,
                       const std::vector<double>& v, const std::vector<double>& values,
                       const StreamplotProps& props)
    : ScalarMappable(props.cmap, props.norm), color_(parse_color(props.color)),
      by_value_(!values.empty() && values.size() == u.size()), linewidth_pt_(props.linewidth_pt),
      arrowsize_(props.arrowsize) {
    StreamlineOptions opt;
    opt.density = props.density;
    // by_value_ requires as many values as u, and no lines come back unless u fills the grid. Each
    // line therefore has one value per point, which color_at() relies on when it indexes without a
    // check.
    lines_ = compute_streamlines(x, y, u, v, by_value_ ? values : std::vector<double>{}, opt);
    // The range comes from the whole input array, not from the values interpolated along the
    // lines.
    if (by_value_) norm()->autoscale_if_unset(values);
    if (!x.empty() && !y.empty()) {
        limits_.add(x.front(), y.front());
        limits_.add(x.back(), y.back());
        limits_.sticky_x = limits_.sticky_y = true;
    }
    set_alpha(props.alpha);
    set_zorder(props.zorder);
}

QColor Streamplot::color_at(const Streamline& line, size_t k) const {
    if (!by_value_) return with_alpha(color_, alpha());
    return color_of(line.values[k], alpha());
}

void Streamplot::draw(RenderContext& ctx) {
    // Cleared first, so an early return leaves no stale extent behind.
    set_last_extent({});
    if (axes() == nullptr) return;
    const Axes& ax = *axes();
    QPainter* p = ctx.painter();
    const double lw = ctx.px(linewidth_pt_);
    if (p) {
        p->save();
        apply_clip(ctx);
        p->setRenderHint(QPainter::Antialiasing, true);
    }
    PointBounds bounds;
    std::vector<QPointF> pts;
    for (const Streamline& line : lines_) {
        pts.clear();
        for (const XY& q : line.points) pts.push_back(ax.project(q.x, q.y));
        // Bounds are gathered before the painter check because the measuring pass needs them too.
        for (const QPointF& q : pts) bounds.add(q);
        if (p == nullptr) continue;
        if (!by_value_) {
            QPen pen(color_at(line, 0), lw);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p->setPen(pen);
            p->drawPolyline(pts.data(), static_cast<int>(pts.size()));
        } else {
            // Runs of segments that round to the same colour share one stroke.
            size_t start = 0;
            QColor run_color = color_at(line, 0);
            // A run is stroked up to the point where the colour changes, and the next run starts
            // at that same point, so there is no gap. Colours A A B B give points 0 to 2 in A and
            // 2 to 3 in B. The extra pass at k = pts.size() flushes the last run.
            for (size_t k = 1; k <= pts.size(); ++k) {
                const QColor c = k < pts.size() ? color_at(line, k) : QColor();
                if (k < pts.size() && c == run_color) continue;
                QPen pen(run_color, lw);
                pen.setCapStyle(Qt::RoundCap);
                p->setPen(pen);
                const size_t end = std::min(k, pts.size() - 1);
                p->drawPolyline(pts.data() + start, static_cast<int>(end - start + 1));
                start = end;
                run_color = c;
            }
        }
        // The arrow: a filled triangle along the flow at the line's middle.
        const QPointF at = ax.project(line.arrow_at.x, line.arrow_at.y);
        // The flow's direction is known in data space, so its direction on screen is found by
        // projecting a second point a thousandth of the larger data range ahead.
        const double step = 1e-3 * std::max(limits_.xmax - limits_.xmin, limits_.ymax - limits_.ymin);
        const QPointF ahead = ax.project(line.arrow_at.x + line.arrow_direction.x * step,
                                         line.arrow_at.y + line.arrow_direction.y * step);
        QPointF dir = ahead - at;
        const double dl = std::hypot(dir.x(), dir.y());
        // Also skips a NaN length, which comes up when either point projects to NaN.
        if (!(dl > 0.0)) continue;
        dir /= dl;
        const QPointF n(-dir.y(), dir.x());
        const double len = ctx.px(kArrowLengthPt * arrowsize_), half = 0.5 * ctx.px(kArrowWidthPt * arrowsize_);
        // The head is centred on the arrow point: at 144 dpi and arrow size 1 it is 8 px long, 4
        // px ahead and 4 px behind.
        const QPointF tip = at + 0.5 * len * dir, base = at - 0.5 * len * dir;
        const QPointF tri[3] = {tip, base + half * n, base - half * n};
        // The arrow point is not one of the line's points, so it takes the colour of the closest
        // one on screen. Points at NaN lose the comparison and are passed over.
        size_t nearest = 0;
        double best = INFINITY;
        for (size_t k = 0; k < pts.size(); ++k) {
            const double d2 = std::hypot(pts[k].x() - at.x(), pts[k].y() - at.y());
            if (d2 < best) best = d2, nearest = k;
        }
        // The head is outlined with the line's own pen, as wide as the line.
        const QColor head = color_at(line, nearest);
        QPen outline(head, lw);
        outline.setJoinStyle(Qt::MiterJoin);
        p->setPen(outline);
        p->setBrush(head);
        p->drawPolygon(tri, 3);
    }
    if (p) p->restore();
    QRectF ext = bounds.rect(lw);
    // With clipping on, parts outside the axes box are not visible and must not enlarge the
    // extent.
    if (clip_on()) ext = ext.intersected(ax.device_box());
    set_last_extent(ext);
    if (!ext.isEmpty()) ctx.add_extent(ext);
}

DataLimits Streamplot::data_limits() const { return limits_; }

std::shared_ptr<Streamplot> streamplot(Axes& axes, const std::vector<double>& x, const std::vector<double>& y,
                                       const std::vector<double>& u, const std::vector<double>& v,
                                       const std::vector<double>& values, const StreamplotProps& props) {
    return axes.add(std::make_shared<Streamplot>(x, y, u, v, values, props));
}

}  // namespace velorim::figure
