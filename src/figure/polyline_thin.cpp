/*
 * Keeps a vertex only when it is far enough from the last kept one, comparing squared distances to
 * spare a square root.
 */
#include "figure/polyline_thin.h"

namespace velorim::figure {

const std::vector<QPointF>& thin_polyline(const std::vector<QPointF>& points, double min_step,
                                          std::vector<QPointF>& out) {
    // Emptied before `points` is read, so the two must be different vectors.
    out.clear();
    if (points.size() < 3) return points;
    const double step2 = min_step * min_step;
    out.push_back(points.front());
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const double dx = points[i].x() - out.back().x(), dy = points[i].y() - out.back().y();
        if (dx * dx + dy * dy >= step2) out.push_back(points[i]);
    }
    out.push_back(points.back());
    return out;
}

}  // namespace velorim::figure
