#pragma once
// Cutting a polyline to a rectangle before it is stroked. A curve that runs far outside the
// visible window (1e12·sin(x) in a −1…1 window) would otherwise hand the painter segments
// millions of pixels long, each stroked and antialiased in full before the clip throws it away.
#include <QPointF>
#include <QRectF>
#include <vector>

namespace velorim::figure {

// The parts of the polyline inside `rect`, in order; each part is a polyline of its own whose
// ends lie on the rectangle's edge where the original crossed it. Points of the original are
// kept exactly. A single point is kept when it lies inside.
std::vector<std::vector<QPointF>> clip_polyline(const std::vector<QPointF>& points, const QRectF& rect);

}  // namespace velorim::figure
