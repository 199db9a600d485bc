#pragma once
// Axes whose drawing box is the largest square inside their position (polar and 3D axes),
// centred, or at the right edge once a colour bar has taken a slot beside them.
#include "figure/axes.h"

namespace velorim::figure {

class SquareAxes : public Axes {
public:
    using Axes::Axes;

    void set_anchor_right(bool right) { anchor_right_ = right; }
    bool anchor_right() const { return anchor_right_; }
    // The square box in device pixels for the position laid out on this device.
    QRectF square_box(const RenderContext& ctx) const;
    void layout(const RenderContext& ctx) override;

private:
    bool anchor_right_ = false;
};

}  // namespace velorim::figure
