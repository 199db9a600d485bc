#pragma once
// Coordinate boxes and the axis-aligned transforms that carry a point from data to axes fraction
// to figure fraction to device pixels. Compose them with then(); non-linear projections (polar,
// 3D) live in the Axes subclass's project(), which may use these for its final affine step.
#include <QPointF>
#include <QRectF>

namespace velorim::figure {

// A rectangle whose y axis points up (data, axes and figure fractions).
struct Box {
    double x0 = 0.0;
    double y0 = 0.0;
    double width = 0.0;
    double height = 0.0;

    double x1() const { return x0 + width; }
    double y1() const { return y0 + height; }
    bool contains(double x, double y) const {
        return x >= x0 && x <= x1() && y >= y0 && y <= y1();
    }
};

// x' = sx·x + tx, y' = sy·y + ty. A negative sy flips y (device pixels grow downwards).
class Transform {
public:
    Transform() = default;
    Transform(double sx, double tx, double sy, double ty) : sx_(sx), tx_(tx), sy_(sy), ty_(ty) {}

    // Maps the box `from` onto the box `to`, corner to corner.
    static Transform between(const Box& from, const Box& to);
    // Figure fractions onto a device of w × h pixels (origin top-left, y down).
    static Transform fraction_to_device(double w, double h) { return {w, 0.0, -h, h}; }

    QPointF map(double x, double y) const { return {sx_ * x + tx_, sy_ * y + ty_}; }
    QPointF map(QPointF p) const { return map(p.x(), p.y()); }
    double map_x(double x) const { return sx_ * x + tx_; }
    double map_y(double y) const { return sy_ * y + ty_; }
    // Applies this, then `next`.
    Transform then(const Transform& next) const {
        return {next.sx_ * sx_, next.sx_ * tx_ + next.tx_, next.sy_ * sy_, next.sy_ * ty_ + next.ty_};
    }
    // The identity when this transform is degenerate (zero scale).
    Transform inverted() const;
    double sx() const { return sx_; }
    double sy() const { return sy_; }
    double tx() const { return tx_; }
    double ty() const { return ty_; }

private:
    double sx_ = 1.0;
    double tx_ = 0.0;
    double sy_ = 1.0;
    double ty_ = 0.0;
};

}  // namespace velorim::figure
