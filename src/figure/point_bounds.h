#pragma once
// The bounding box of device points. QRectF's own union skips zero-size rectangles, so a box
// built point by point with it stays empty.
#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <cmath>

namespace velorim::figure {

class PointBounds {
public:
    void add(QPointF p) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return;
        x0_ = std::min(x0_, p.x());
        x1_ = std::max(x1_, p.x());
        y0_ = std::min(y0_, p.y());
        y1_ = std::max(y1_, p.y());
    }
    bool empty() const { return x0_ > x1_; }
    // The box grown by pad on every side; an empty QRectF when no point was added.
    QRectF rect(double pad = 0.0) const {
        if (empty()) return {};
        return QRectF(QPointF(x0_ - pad, y0_ - pad), QPointF(x1_ + pad, y1_ + pad));
    }

private:
    double x0_ = INFINITY, x1_ = -INFINITY, y0_ = INFINITY, y1_ = -INFINITY;
};

}  // namespace velorim::figure
