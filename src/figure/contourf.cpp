/*
 * Builds and paints the coloured bands between neighbouring contour levels. The constructor fixes
 * the grid, limits and levels, and everything later reads them. draw first records the extent,
 * then takes one of two routes: a raster painter that works straight from the grid and levels, or
 * vector paths built from polygons. Those polygons are traced by bands() on first need and kept,
 * so the raster route never pays for them. Both routes take their colours from band_color.
 */
#include "figure/point_bounds.h"
#include "figure/contourf.h"

#include <QPainterPath>

#include "figure/axes.h"
#include "figure/band_raster.h"
#include "figure/colors.h"
#include "figure/contour.h"
#include "figure/contour_levels.h"

namespace velorim::figure {

std::vector<double> filled_levels(const GridData& grid, int n_levels, const std::vector<double>& explicit_levels) {
    if (!explicit_levels.empty()) return explicit_levels;
    const auto r = finite_range(grid.z);
    if (!r) return {};
    // A constant grid comes back as a single level; repeating it gives the two ends that a band
    // needs, with the value itself as their middle.
    std::vector<double> levels = contour_levels(r->first, r->second, n_levels);
    // A constant grid is one band holding its single value.
    if (levels.size() == 1) levels.push_back(levels.front());
    return levels;
}

FilledContourSet::FilledContourSet(const GridData& grid, const ContourfProps& props)
    : ScalarMappable(props.cmap, props.norm), single_color_(props.color), antialiased_(props.antialiased) {
    set_alpha(props.alpha);
    set_zorder(props.zorder);
    if (!single_color_.empty()) parse_color(single_color_);
    grid_ = grid;
    const GridRef ref{grid.x, grid.y, grid.z};
    if (ref.valid()) {
        // Only the first and last coordinates count, so the limits span the grid as long as x and
        // y run in one direction.
        limits_.add(grid.x.front(), grid.y.front());
        limits_.add(grid.x.back(), grid.y.back());
        limits_.sticky_x = limits_.sticky_y = true;
    }
    levels_ = filled_levels(grid, props.n_levels, props.levels);
    // Must follow the choice of levels_. A norm passed in by the caller keeps its own range.
    if (!props.norm && !levels_.empty()) norm()->set(levels_.front(), levels_.back());
}

const std::vector<PolygonSet>& FilledContourSet::bands() const {
    // The cache needs no refresh, because grid_ and levels_ are set only in the constructor.
    if (!traced_) {
        bands_ = contour_bands(GridRef{grid_.x, grid_.y, grid_.z}, levels_);
        traced_ = true;
    }
    return bands_;
}

// Needs band + 1 to be a valid level index. Between levels 2 and 4 the map is read at 3.
QColor FilledContourSet::band_color(size_t band) const {
    if (!single_color_.empty()) return with_alpha(parse_color(single_color_), alpha());
    return color_of(0.5 * (levels_[band] + levels_[band + 1]), alpha());
}

void FilledContourSet::draw(RenderContext& ctx) {
    set_last_extent({});
    if (axes() == nullptr || levels_.size() < 2 || !GridRef{grid_.x, grid_.y, grid_.z}.valid()) return;
    PointBounds bounds;
    for (const auto& corner : {std::pair{limits_.xmin, limits_.ymin}, std::pair{limits_.xmax, limits_.ymax}})
        bounds.add(axes()->project(corner.first, corner.second));
    QRectF ext = bounds.rect();
    if (clip_on()) ext = ext.intersected(axes()->device_box());
    set_last_extent(ext);
    ctx.add_extent(ext);
    QPainter* p = ctx.painter();
    // Without a painter the call still serves to record the extent.
    if (p == nullptr) return;
    p->save();
    apply_clip(ctx);
    p->setRenderHint(QPainter::Antialiasing, antialiased_);
    p->setPen(Qt::NoPen);
    const Axes& ax = *axes();
    // The raster route passes on only scale and shift, so it is limited to plain 2D axes and a
    // painter without rotation; other cases project each vertex.
    if (!antialiased_ && ax.kind() == "2d" && paints_on_raster(*p) && !p->worldTransform().isRotating()) {
        const Transform t = ax.data_transform();
        std::vector<QRgb> colors;
        for (size_t b = 0; b + 1 < levels_.size(); ++b) colors.push_back(band_color(b).rgba());
        const QRectF clip = clip_on() ? ax.device_box() : QRectF(0, 0, ctx.width_px(), ctx.height_px());
        paint_bands_raster(*p, clip, QTransform(t.sx(), 0, 0, t.sy(), t.tx(), t.ty()),
                           GridRef{grid_.x, grid_.y, grid_.z}, levels_, colors);
        p->restore();
        return;
    }
    // Calling bands() in the condition fills bands_ before the body reads it.
    for (size_t b = 0; b < bands().size(); ++b) {
        const PolygonSet& set = bands_[b];
        if (set.ring_count() == 0) continue;
        // One path per band: rings that share an edge then blend without a seam.
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        size_t begin = 0;
        // ring_ends holds exclusive end indices: with {4, 9} the rings are points 0 to 3 and 4 to
        // 8.
        for (size_t end : set.ring_ends) {
            path.moveTo(ax.project(set.points[begin].x, set.points[begin].y));
            for (size_t k = begin + 1; k < end; ++k) path.lineTo(ax.project(set.points[k].x, set.points[k].y));
            path.closeSubpath();
            begin = end;
        }
        p->fillPath(path, band_color(b));
    }
    p->restore();
}

DataLimits FilledContourSet::data_limits() const { return limits_; }

std::shared_ptr<FilledContourSet> contourf(Axes& axes, const GridData& grid, const ContourfProps& props) {
    return axes.add(std::make_shared<FilledContourSet>(grid, props));
}

}  // namespace velorim::figure
