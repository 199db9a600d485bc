#include "figure/polyline_clip.h"

#include <algorithm>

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
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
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
// along the edge if it were read off the parameter.
QPointF crossing_point(QPointF a, QPointF b, const Crossing& c, const QRectF& r) {
    if (c.edge < 0) return c.t == 0.0 ? a : b;
    const double edges[4] = {r.left(), r.right(), r.top(), r.bottom()};
    const double e = edges[c.edge];
    if (c.edge < 2) return {e, a.y() + (e - a.x()) * ((b.y() - a.y()) / (b.x() - a.x()))};
    return {a.x() + (e - a.y()) * ((b.x() - a.x()) / (b.y() - a.y())), e};
}

}  // namespace

std::vector<std::vector<QPointF>> clip_polyline(const std::vector<QPointF>& points, const QRectF& rect) {
    std::vector<std::vector<QPointF>> parts;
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
