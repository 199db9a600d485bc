#pragma once
// Small device-pixel geometry shared by the hit tests.
#include <QPointF>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace velorim::figure {

inline double distance_to_segment(QPointF p, QPointF a, QPointF b) {
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0.0 ? std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(a.x() + t * dx - p.x(), a.y() + t * dy - p.y());
}

// Inside the closed polygon, or within `tol` pixels of its outline.
inline bool polygon_hit(const QPolygonF& poly, QPointF p, double tol) {
    if (poly.isEmpty()) return false;
    if (poly.containsPoint(p, Qt::OddEvenFill)) return true;
    for (int i = 0; i < poly.size(); ++i) {
        if (distance_to_segment(p, poly[i], poly[(i + 1) % poly.size()]) <= tol) return true;
    }
    return false;
}

}  // namespace velorim::figure
