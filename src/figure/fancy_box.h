#pragma once
// Frames drawn behind texts and legends: square, or with rounded corners.
#include <QPainterPath>
#include <QRectF>
#include <string>

namespace velorim::figure {

// `radius_px` rounds the corners of a "round" box (clamped to half the shorter side).
QPainterPath fancy_box_path(const QRectF& box, const std::string& style, double radius_px);

}  // namespace velorim::figure
