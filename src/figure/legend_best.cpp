/*
 * Scores the ten fixed spots for a legend box against what is already drawn and picks the least
 * covered one. best_legend_location builds each candidate with legend_box_at, rates it with
 * legend_badness and keeps the lowest score. Coordinates are device pixels with y growing
 * downward, so a box's top is its smaller y.
 */
#include "figure/legend_best.h"

#include <QLineF>
#include <algorithm>
#include <limits>

namespace velorim::figure {

namespace {

constexpr int kFirstCode = 1;
constexpr int kLastCode = 10;

bool strictly_inside(const QRectF& r, QPointF p) {
    return p.x() > r.left() && p.x() < r.right() && p.y() > r.top() && p.y() < r.bottom();
}

// Once the range rejection and the endpoint test are past, both ends lie outside, so a segment
// that still crosses must cut an edge. With r spanning 0..10 both ways, (-5,5) to (15,5) has no
// end inside but cuts the right edge.
bool segment_hits_rect(QPointF a, QPointF b, const QRectF& r) {
    if (std::max(a.x(), b.x()) < r.left() || std::min(a.x(), b.x()) > r.right() ||
        std::max(a.y(), b.y()) < r.top() || std::min(a.y(), b.y()) > r.bottom()) {
        return false;
    }
    if (r.contains(a) || r.contains(b)) return true;
    const QLineF seg(a, b);
    const QLineF edges[4] = {{r.topLeft(), r.topRight()}, {r.topRight(), r.bottomRight()},
                             {r.bottomRight(), r.bottomLeft()}, {r.bottomLeft(), r.topLeft()}};
    QPointF hit;
    for (const QLineF& e : edges) {
        if (seg.intersects(e, &hit) == QLineF::BoundedIntersection) return true;
    }
    return false;
}

}  // namespace

QRectF legend_box_at(int code, const QRectF& ax, QSizeF size, double pad) {
    const double w = size.width();
    const double h = size.height();
    const double left = ax.left() + pad;
    const double right = ax.right() - pad - w;
    const double hcentre = ax.center().x() - 0.5 * w;
    const double top = ax.top() + pad;
    // With an axes bottom of 400, pad 5 and h 60, the box starts at 335 and ends at 395.
    const double bottom = ax.bottom() - pad - h;
    const double vcentre = ax.center().y() - 0.5 * h;
    double x = right;
    double y = top;
    switch (code) {
        case 1: x = right; y = top; break;
        case 2: x = left; y = top; break;
        case 3: x = left; y = bottom; break;
        case 4: x = right; y = bottom; break;
        case 5: case 7: x = right; y = vcentre; break;
        case 6: x = left; y = vcentre; break;
        case 8: x = hcentre; y = bottom; break;
        case 9: x = hcentre; y = top; break;
        case 10: x = hcentre; y = vcentre; break;
        default: break;
    }
    return {x, y, w, h};
}

// A polyline costs one per vertex strictly inside, plus one if it touches the box at all. Two
// inside vertices give 3, and a long segment passing through without a vertex still costs 1.
double legend_badness(const QRectF& box, const LegendObstacles& obs) {
    double bad = 0.0;
    for (const auto& line : obs.polylines) {
        bool crosses = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (strictly_inside(box, line[i])) bad += 1.0;
            if (!crosses && i > 0 && segment_hits_rect(line[i - 1], line[i], box)) crosses = true;
        }
        if (line.size() == 1 && box.contains(line[0])) crosses = true;
        if (crosses) bad += 1.0;
    }
    for (const QPointF& p : obs.points) {
        if (strictly_inside(box, p)) bad += 1.0;
    }
    for (const QRectF& r : obs.boxes) {
        if (r.intersects(box)) bad += 1.0;
    }
    return bad;
}

int best_legend_location(const QRectF& axes_box, QSizeF size, double pad,
                         const LegendObstacles& obstacles) {
    int best = kFirstCode;
    double best_bad = std::numeric_limits<double>::infinity();
    for (int code = kFirstCode; code <= kLastCode; ++code) {
        const double bad = legend_badness(legend_box_at(code, axes_box, size, pad), obstacles);
        // Scores are sums of 1.0, so comparing with zero exactly is reliable.
        if (bad == 0.0) return code;
        if (bad < best_bad) {
            best_bad = bad;
            best = code;
        }
    }
    return best;
}

}  // namespace velorim::figure
