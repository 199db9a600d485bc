#pragma once
// Placement of a legend box inside an axes box: the ten fixed spots and the "best" choice.
#include <QPointF>
#include <QRectF>
#include <vector>

namespace velorim::figure {

// What the legend must avoid, in device pixels.
struct LegendObstacles {
    std::vector<std::vector<QPointF>> polylines;
    std::vector<QPointF> points;
    std::vector<QRectF> boxes;
};

// Box of size `size` at location code 1..10 inside `axes_box`, inset by `pad_px`.
QRectF legend_box_at(int code, const QRectF& axes_box, QSizeF size, double pad_px);
// Badness of one candidate: vertices inside + points inside + overlapping boxes + crossing lines.
double legend_badness(const QRectF& box, const LegendObstacles& obstacles);
// The code (1..10) with the least badness; the first with none wins at once; ties go low.
int best_legend_location(const QRectF& axes_box, QSizeF size, double pad_px,
                         const LegendObstacles& obstacles);

}  // namespace velorim::figure
