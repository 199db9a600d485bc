#pragma once
// Scales chosen for a whole figure (the toolbar's log toggles, a project's saved view): x and y
// of every plain 2D axes but those whose style locks the scale (a twin's y, residuals). Axes
// holding a field on a grid (image, contours, arrows, streamlines) stay linear, and so does an
// axis without a positive value.
#include "figure/scale.h"

namespace velorim::figure {

class Figure;

struct ScaleOutcome {
    // A log scale was asked for and none of the figure's 2D axes could take it (a figure
    // without 2D axes refuses nothing).
    bool x_refused = false;
    bool y_refused = false;
};

ScaleOutcome apply_figure_scales(Figure& figure, Scale x, Scale y);

}  // namespace velorim::figure
