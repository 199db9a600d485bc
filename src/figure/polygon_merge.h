#pragma once
// Joins tiles that share whole edges (the cell pieces of a filled contour band) into the outlines
// of their union: outer rings counter-clockwise, holes clockwise, so a winding fill paints the
// same area with far fewer rings and vertices.
#include "figure/marching_squares.h"

namespace velorim::figure {

// Tiles must be counter-clockwise and meet only along edges with exactly equal end points.
PolygonSet merge_tiles(const PolygonSet& tiles);

}  // namespace velorim::figure
