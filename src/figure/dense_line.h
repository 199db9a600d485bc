#pragma once
// Drawing a solid polyline that has many points per device pixel column. Such a line looks like
// its envelope: per column, the span from its lowest to its highest point, widened by the pen.
// Painting that envelope as one-pixel-wide bars is exact at this density and far cheaper than
// stroking every segment (which overlaps itself thousands of times per column).
#include <QPointF>
#include <QRectF>
#include <vector>

class QPainter;
class QColor;

namespace velorim::figure {

// True when the run is dense enough (points per column of `box`) for the envelope.
bool is_dense_run(std::size_t points, const QRectF& box);
// One bar per pixel column of `clip` touched by the run, widened by width_px.
std::vector<QRectF> envelope_bars(const std::vector<QPointF>& run, double width_px, const QRectF& clip);
void paint_bars(QPainter& painter, const std::vector<QRectF>& bars, const QColor& color);

}  // namespace velorim::figure
