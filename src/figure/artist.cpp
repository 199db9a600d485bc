/*
 * Gathers finite data bounds for autoscale and gives artists their shared defaults for hit tests,
 * opacity, detaching and clipping.
 */
#include "figure/artist.h"

#include <algorithm>
#include <cmath>

#include "figure/axes.h"

namespace velorim::figure {

void DataLimits::add_x(double x) {
    if (std::isfinite(x)) {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        // Kept apart from xmin: after -3 and 0.5, xmin is -3 and xminpos 0.5.
        if (x > 0.0) xminpos = std::min(xminpos, x);
    }
}

void DataLimits::add_y(double y) {
    if (std::isfinite(y)) {
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
        if (y > 0.0) yminpos = std::min(yminpos, y);
    }
}

void DataLimits::merge(const DataLimits& o) {
    if (o.has_x()) {
        xmin = std::min(xmin, o.xmin);
        xmax = std::max(xmax, o.xmax);
        xminpos = std::min(xminpos, o.xminpos);
    }
    if (o.has_y()) {
        ymin = std::min(ymin, o.ymin);
        ymax = std::max(ymax, o.ymax);
        yminpos = std::min(yminpos, o.yminpos);
    }
    sticky_x = sticky_x || o.sticky_x;
    sticky_y = sticky_y || o.sticky_y;
}

bool Artist::contains(QPointF device_px, double dpi) const {
    return last_extent_.contains(device_px);
}

void Artist::set_alpha(double a) {
    // clamp() would let NaN through, so non-finite values become opaque.
    alpha_ = std::isfinite(a) ? std::clamp(a, 0.0, 1.0) : 1.0;
}

void Artist::remove() {
    if (axes_ != nullptr) {
        // The axes may hold the last reference, so no member may be touched after this call.
        axes_->remove_artist(this);
    }
}

void Artist::apply_clip(RenderContext& ctx) const {
    if (clip_on_ && axes_ != nullptr && ctx.painter() != nullptr) {
        ctx.painter()->setClipRect(axes_->device_box(), Qt::IntersectClip);
    }
}

}  // namespace velorim::figure
