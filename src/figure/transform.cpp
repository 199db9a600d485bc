/*
 * Builds the scale-and-offset maps between boxes and their inverses, one axis at a time.
 */
#include "figure/transform.h"

namespace velorim::figure {

Transform Transform::between(const Box& from, const Box& to) {
    const double sx = from.width != 0.0 ? to.width / from.width : 0.0;
    const double sy = from.height != 0.0 ? to.height / from.height : 0.0;
    // From x0 2, width 4 to x0 10, width 8: sx 2, tx 6.
    return {sx, to.x0 - sx * from.x0, sy, to.y0 - sy * from.y0};
}

Transform Transform::inverted() const {
    if (sx_ == 0.0 || sy_ == 0.0) {
        return {};
    }
    return {1.0 / sx_, -tx_ / sx_, 1.0 / sy_, -ty_ / sy_};
}

}  // namespace velorim::figure
