#include "figure/polyline_clip.h"

#include <algorithm>
#include <cmath>

namespace velorim::figure {

namespace {

bool inside(QPointF p, const QRectF& r) {
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

// Where a → b leaves (or enters) the rectangle: a parameter along the segment and the edge it
// crosses there (-1 for none).
struct Crossing {
    double t;
    int edge;
};

// Liang–Barsky: the range of a → b that lies in the rectangle, with the edges that bound it.
bool clip_segment(QPointF a, QPointF b, const QRectF& r, Crossing& enter, Crossing& leave) {
    enter = {0.0, -1};
    leave = {1.0, -1};
    // Halves throughout, so that ends near the largest doubles cannot overflow a difference.
    const double dx = 0.5 * b.x() - 0.5 * a.x();
    const double dy = 0.5 * b.y() - 0.5 * a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {0.5 * (a.x() - r.left()), 0.5 * (r.right() - a.x()), 0.5 * (a.y() - r.top()), 0.5 * (r.bottom() - a.y())};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0 && t > enter.t) enter = {t, i};
        if (p[i] > 0.0 && t < leave.t) leave = {t, i};
        if (enter.t > leave.t) return false;
    }
    return true;
}

// The crossing point, exactly on its edge: far-away ends (1e18 px) would lose the position
// along the edge if it were read off the parameter. An overflowing slope falls back to the
// parameter, and the point is kept inside the rectangle: a stroker handed an infinite
// coordinate dashes forever.
QPointF crossing_point(QPointF a, QPointF b, const Crossing& c, const QRectF& r) {
    const auto inside_range = [](double v, double lo, double hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.5 * (lo + hi); };
    // An end the segment keeps is inside, or outside only by the rounding of a segment far
    // longer than the rectangle (an end at 1e300 makes one at 1e17 look like an edge point).
    if (c.edge < 0) {
        const QPointF end = c.t == 0.0 ? a : b;
        return {inside_range(end.x(), r.left(), r.right()), inside_range(end.y(), r.top(), r.bottom())};
    }
    const double edges[4] = {r.left(), r.right(), r.top(), r.bottom()};
    const double e = edges[c.edge];
    const double half_dx = 0.5 * b.x() - 0.5 * a.x();
    const double half_dy = 0.5 * b.y() - 0.5 * a.y();
    QPointF p = c.edge < 2 ? QPointF(e, a.y() + (e - a.x()) * (half_dy / half_dx)) : QPointF(a.x() + (e - a.y()) * (half_dx / half_dy), e);
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) p = QPointF(a.x() + 2.0 * c.t * half_dx, a.y() + 2.0 * c.t * half_dy);
    return {inside_range(p.x(), r.left(), r.right()), inside_range(p.y(), r.top(), r.bottom())};
}

}  // namespace

std::vector<std::vector<QPointF>> clip_polyline(const std::vector<QPointF>& points, const QRectF& given) {
    std::vector<std::vector<QPointF>> parts;
    // An axes squeezed by its own labels can have a box of negative width; nothing finite shows
    // in a box that is not.
    const QRectF rect = given.normalized();
    if (!std::isfinite(rect.left()) || !std::isfinite(rect.right()) || !std::isfinite(rect.top()) || !std::isfinite(rect.bottom())) {
        return parts;
    }
    if (points.size() == 1) {
        if (inside(points[0], rect)) parts.push_back(points);
        return parts;
    }
    std::vector<QPointF> part;
    const auto close = [&] {
        if (part.size() >= 2) parts.push_back(std::move(part));
        part.clear();
    };
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QPointF a = points[i - 1];
        const QPointF b = points[i];
        Crossing enter{};
        Crossing leave{};
        if (!clip_segment(a, b, rect, enter, leave)) {
            close();
            continue;
        }
        if (part.empty()) part.push_back(crossing_point(a, b, enter, rect));
        part.push_back(crossing_point(a, b, leave, rect));
        if (leave.edge >= 0) close();
    }
    close();
    return parts;
}

}  // namespace velorim::figure
