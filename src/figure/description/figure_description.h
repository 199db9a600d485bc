#pragma once
// The figure as data: every axes with its kind, limits, scales and labels, and every artist it
// draws with the numbers it was drawn from — lines with their samples (in polar axes as "theta"
// in radians and "r"; in 3D axes with "z"), fills, images, contour sets (lines per level with
// the inline labels the last draw placed, or filled bands), arrow fields, streamlines, surfaces,
// texts with their boxes, arrows, the legend's entries and the table. 3D axes add their view ("elev", "azim"), polar axes their
// "thetalim" and "rlim", a colour bar its map, range, levels and label. Artists of a kind this
// writer does not know are listed under "others" by kind. See field_records.h for the bounds.
#include "figure/description/json_text.h"

namespace velorim::figure {

class Figure;

// Brings autoscaled limits up to date first, as a draw would.
Json describe_figure(Figure& figure);

}  // namespace velorim::figure
