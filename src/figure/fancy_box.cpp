/*
 * Builds the outline path of a frame from a style name: three names give rounded corners, and
 * every other string gives a plain rectangle.
 */
#include "figure/fancy_box.h"

#include <algorithm>

namespace velorim::figure {

QPainterPath fancy_box_path(const QRectF& box, const std::string& style, double radius_px) {
    QPainterPath path;
    if (style == "round" || style == "round4" || style == "roundtooth") {
        const double r = std::clamp(radius_px, 0.0, 0.5 * std::min(box.width(), box.height()));
        path.addRoundedRect(box, r, r);
    } else {
        path.addRect(box);
    }
    return path;
}

}  // namespace velorim::figure
