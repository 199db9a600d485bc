#pragma once
// The ticks one axis of a 2D axes shows for its view: fixed positions or the locator of its
// scale, the bin count from the axis length and label size, minor ticks when they are on.
#include "figure/render_context.h"
#include "figure/scale.h"
#include "figure/ticks.h"

namespace velorim::figure {

struct AxisStyle;

struct AxisView {
    double lo;
    double hi;
    double length_px;
    bool x_axis;
    Scale scale;
};

TickSet major_ticks(const AxisStyle& style, const AxisView& view, const RenderContext& ctx);
// Empty when the style turns minor ticks off (by default on a linear axis).
TickSet minor_ticks(const AxisStyle& style, const AxisView& view, const RenderContext& ctx, const TickSet& major);

}  // namespace velorim::figure
