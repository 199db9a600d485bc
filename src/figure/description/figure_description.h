#pragma once
// The figure as data: every axes with its limits and labels, and every artist it draws (lines
// with their samples, fills, images, texts with their boxes, arrows, the legend's entries, the
// table), so a user or a script gets the plotted numbers and a test can check what was drawn
// without reading pixels. Artists without a dedicated record (contours, fields, surfaces) are
// listed under "others" with their kind, colour map and levels.
#include "figure/description/json_text.h"

namespace velorim::figure {

class Figure;

// Brings autoscaled limits up to date first, as a draw would.
Json describe_figure(Figure& figure);

}  // namespace velorim::figure
