#pragma once
// Tick labels that hold a power, "10^{−3}" or "2×10^{0}": the part before "^{" in the label's
// font, the exponent smaller and raised, as matplotlib's mathtext sets them. Unrotated only.
#include <string>

#include "figure/text.h"

namespace velorim::figure {

// True when `text` is of that form.
bool is_power_label(const std::string& text);
// Draws it aligned by props.ha / props.va at `anchor` (device pixels) and returns the box it
// covers; measures only when ctx measures.
QPolygonF draw_power_label(RenderContext& ctx, QPointF anchor, const std::string& text, const TextProps& props);

}  // namespace velorim::figure
