#pragma once
// Thinning a polyline to the vertices a raster stroke needs. A fine grid drawn in a small panel
// puts several vertices in each device pixel; each one costs the stroker a join without changing
// a pixel.
#include <QPointF>
#include <vector>

namespace velorim::figure {

// The vertices of `points` kept for stroking: the first, each one at least `min_step` from the
// vertex kept before it, and the last. `out` holds the result unless fewer than three points
// make thinning pointless, when `points` itself is returned.
const std::vector<QPointF>& thin_polyline(const std::vector<QPointF>& points, double min_step,
                                          std::vector<QPointF>& out);

}  // namespace velorim::figure
