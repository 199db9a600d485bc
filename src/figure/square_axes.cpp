/*
 * Fits the largest square into the axes' position, centred or right-aligned horizontally, and runs
 * the ordinary axes layout on it.
 */
#include "figure/square_axes.h"

#include <algorithm>

namespace velorim::figure {

QRectF SquareAxes::square_box(const RenderContext& ctx) const {
    const Transform f2d = ctx.figure_to_device();
    const Box pos = position();
    const QRectF box = QRectF(f2d.map(pos.x0, pos.y1()), f2d.map(pos.x1(), pos.y0)).normalized();
    const double side = std::min(box.width(), box.height());
    const double left = anchor_right_ ? box.right() - side : box.center().x() - 0.5 * side;
    return QRectF(left, box.center().y() - 0.5 * side, side, side);
}

void SquareAxes::layout(const RenderContext& ctx) {
    // Lay the plain box out on the square itself, then give the position back.
    const Box original = position();
    const QRectF sq = square_box(ctx);
    const double w = ctx.width_px() > 0 ? ctx.width_px() : 1.0, h = ctx.height_px() > 0 ? ctx.height_px() : 1.0;
    // Position fractions count y from the bottom and device pixels from the top, hence the flip.
    // square_box() reads position(), so it must run before this, and the original must return or
    // the next layout would start from the square.
    set_position(Box{sq.left() / w, 1.0 - sq.bottom() / h, sq.width() / w, sq.height() / h});
    Axes::layout(ctx);
    set_position(original);
}

}  // namespace velorim::figure
