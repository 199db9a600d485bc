/*
 * Paints filled bands by walking device pixels and mapping each centre back to data coordinates.
 * The inverse transform gives a data point, one AxisLookup for each grid axis finds its cell, and
 * bilinear interpolation gives the value that selects a band colour. The pixels collect in a
 * transparent tile that is drawn once at the end, so whatever lies outside the grid or the levels
 * keeps the background.
 */
#include "figure/band_raster.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <algorithm>
#include <cmath>
#include <vector>

namespace velorim::figure {
namespace {

// Finds the cell holding a coordinate along one grid axis, by direct index on an even axis.
class AxisLookup {
public:
    // Needs at least two coordinates. The axis counts as even when each gap matches the mean step
    // within a relative 1e-9; the step is negative on a descending axis.
    explicit AxisLookup(std::span<const double> v) : v_(v) {
        const double step = (v.back() - v.front()) / static_cast<double>(v.size() - 1);
        even_ = step != 0.0;
        for (size_t k = 1; k < v.size() && even_; ++k)
            even_ = std::abs((v[k] - v[k - 1]) - step) <= 1e-9 * std::abs(step);
        inv_step_ = even_ ? 1.0 / step : 0.0;
    }
    // Cell index and fraction within it, or false outside the axis.
    bool locate(double c, size_t& cell, double& frac) const {
        const double lo = std::min(v_.front(), v_.back()), hi = std::max(v_.front(), v_.back());
        // Written as a negation so that a NaN coordinate is rejected too.
        if (!(c >= lo && c <= hi)) return false;
        const size_t last = v_.size() - 2;
        if (even_) {
            const double g = (c - v_.front()) * inv_step_;
            // Capped at the last cell, so the far edge gets fraction 1 instead of a cell past the
            // end. On the axis 10, 8, 6 the coordinate 7 gives g = 1.5, cell 1, fraction 0.5, and
            // 6 gives cell 1, fraction 1.
            cell = std::min(last, static_cast<size_t>(std::max(0.0, g)));
            frac = g - static_cast<double>(cell);
            return true;
        }
        const bool ascending = v_.back() > v_.front();
        size_t a = 0, b = v_.size() - 1;
        while (b - a > 1) {
            const size_t m = (a + b) / 2;
            // One test serves both directions. On 9, 4, 1 with c = 5, the middle value 4 is below
            // c on a descending axis, so b moves and cell 0 results, with fraction 0.8.
            if ((v_[m] <= c) == ascending) a = m;
            else b = m;
        }
        cell = std::min(a, last);
        const double w = v_[cell + 1] - v_[cell];
        frac = w != 0.0 ? (c - v_[cell]) / w : 0.0;
        return true;
    }

private:
    std::span<const double> v_;
    bool even_ = false;
    double inv_step_ = 0.0;
};

}  // namespace

bool paints_on_raster(const QPainter& painter) {
    const QPaintDevice* d = painter.device();
    // Scaled (high-density) images keep the polygons: their pixels are not the painter's units.
    return d != nullptr && d->devType() == QInternal::Image && d->devicePixelRatio() == 1.0 &&
           painter.paintEngine() != nullptr &&
           painter.paintEngine()->type() == QPaintEngine::Raster;
}

void paint_bands_raster(QPainter& painter, const QRectF& clip, const QTransform& data_to_device, const GridRef& grid,
                        std::span<const double> levels, std::span<const QRgb> band_colors) {
    // n levels bound n - 1 bands, each of which needs a colour.
    if (!grid.valid() || levels.size() < 2 || band_colors.size() + 1 < levels.size()) return;
    // Work in the device's own pixels, whatever offset the painter applies (a tight crop).
    const QTransform world = painter.worldTransform();
    // Qt applies the left factor first: data to painter units, then the painter's own transform.
    const QTransform to_pixels = data_to_device * world;
    bool invertible = false;
    const QTransform to_data = to_pixels.inverted(&invertible);
    // A plane seen edge-on collapses to a line and has no inverse, so nothing is painted.
    if (!invertible) return;
    const QPolygonF extent = to_pixels.map(QPolygonF(QRectF(QPointF(grid.x.front(), grid.y.front()),
                                                                 QPointF(grid.x.back(), grid.y.back()))
                                                              .normalized()));
    // Bounding the tile by grid, clip and device keeps its size, and the loop below, within the
    // visible image.
    const QRect area = extent.boundingRect().intersected(world.mapRect(clip)).toAlignedRect().intersected(
        QRect(0, 0, painter.device()->width(), painter.device()->height()));
    if (area.isEmpty()) return;
    std::vector<QRgb> premultiplied(band_colors.size());
    for (size_t k = 0; k < band_colors.size(); ++k) premultiplied[k] = qPremultiply(band_colors[k]);
    const AxisLookup xs(grid.x), ys(grid.y);
    const size_t cols = grid.cols();
    QImage tile(area.size(), QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    for (int r = 0; r < area.height(); ++r) {
        auto* line = reinterpret_cast<QRgb*>(tile.scanLine(r));
        const double py = area.top() + r + 0.5;
        for (int c = 0; c < area.width(); ++c) {
            const QPointF d = to_data.map(QPointF(area.left() + c + 0.5, py));
            size_t j, i;
            double fx, fy;
            if (!xs.locate(d.x(), j, fx) || !ys.locate(d.y(), i, fy)) continue;
            // Values are stored row by row, x along a row. Both lookups stop at the second-last
            // index, so the right and upper neighbours exist.
            const double* row0 = &grid.z[i * cols + j];
            const double* row1 = row0 + cols;
            const double v = (row0[0] * (1 - fx) + row0[1] * fx) * (1 - fy) + (row1[0] * (1 - fx) + row1[1] * fx) * fy;
            // A NaN at any corner makes the value NaN, even where its weight is zero, so the whole
            // cell stays unpainted.
            if (!std::isfinite(v) || v < levels.front() || v > levels.back()) continue;
            // The band (levels[k], levels[k + 1]], the lowest one closed below.
            const auto it = std::lower_bound(levels.begin() + 1, levels.end(), v);
            // With levels 0, 1, 2 the values 0 and 1 take band 0 and 1.5 takes band 1. The search
            // relies on ascending levels.
            line[c] = premultiplied[static_cast<size_t>(it - (levels.begin() + 1))];
        }
    }
    painter.save();
    // The tile's position already includes the painter's transform, which would otherwise apply
    // twice.
    painter.resetTransform();
    painter.drawImage(area.topLeft(), tile);
    painter.restore();
}

}  // namespace velorim::figure
