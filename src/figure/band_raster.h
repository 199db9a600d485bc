#pragma once
// Filled contour bands painted pixel by pixel into a raster device: each pixel centre inside the
// grid takes the colour of the band its interpolated value falls in. On images this gives the
// polygons' picture at a fraction of the cost of filling hundreds of thousands of cell pieces;
// vector devices keep the polygons.
#include <QPainter>
#include <QRgb>
#include <QTransform>
#include <span>

#include "figure/marching_squares.h"

namespace velorim::figure {

// True when the painter draws into an image, where paint_bands_raster applies.
bool paints_on_raster(const QPainter& painter);

// data_to_device may be projective (a plane seen in perspective). band_colors[k] (not
// premultiplied) fills levels[k]..levels[k + 1]; pixels outside every band stay untouched.
void paint_bands_raster(QPainter& painter, const QRectF& clip, const QTransform& data_to_device, const GridRef& grid,
                        std::span<const double> levels, std::span<const QRgb> band_colors);

}  // namespace velorim::figure
