/*
 * Draws two kinds of 3D artist: a height grid as shaded or colour-mapped quads, and filled
 * contours lying on a horizontal plane. Surface3D builds its coloured faces once in the
 * constructor; draw() projects the sampled vertices, sorts the faces by depth and paints them over
 * each other. FlatContourf3D fixes its levels up front and paints its bands either directly on a
 * raster or as polygon paths, which are traced on first use. Both report their extents before
 * painting, so measuring passes get them as well.
 */
#include "figure/point_bounds.h"
#include "figure/surface3d.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <QPainterPath>

#include "figure/colors.h"
#include "figure/band_raster.h"
#include "figure/contourf.h"

namespace velorim::figure {
namespace {

// Solid-colour surfaces are lit from this direction (towards the light), so their shape shows.
constexpr double kLight[3] = {-0.5, -0.5, 0.7071};
constexpr double kAmbient = 0.55;

}  // namespace

// Picks the grid lines to draw. A positive stride wins; otherwise the step is n / count rounded
// up, so n = 10 and count = 4 give step 3 and indices 0, 3, 6, 9. The last index is added
// separately so the surface reaches its edge: n = 10 with stride 4 gives 0, 4, 8, 9, with a
// narrower last strip.
std::vector<size_t> sampled_indices(size_t n, int stride, int count) {
    std::vector<size_t> out;
    if (n == 0) return out;
    size_t step = stride > 0 ? static_cast<size_t>(stride)
                             : std::max<size_t>(1, (n + static_cast<size_t>(std::max(1, count)) - 1) /
                                                       static_cast<size_t>(std::max(1, count)));
    for (size_t i = 0; i + 1 < n; i += step) out.push_back(i);
    out.push_back(n - 1);
    return out;
}

Surface3D::Surface3D(const GridData& grid, const SurfaceProps& props)
    : ScalarMappable(props.cmap, props.norm), grid_(grid), antialiased_(props.antialiased),
      linewidth_pt_(props.linewidth_pt), edge_(parse_color(props.edgecolor)) {
    set_alpha(props.alpha);
    set_zorder(props.zorder);
    set_label(props.label);
    // A grid whose z does not match its axes is dropped before the loops below index into it.
    if (grid_.z.size() != grid_.rows() * grid_.cols()) grid_ = {};
    // Limits cover the full grid, not just the sampled lines, so the colour range does not depend
    // on the stride.
    for (size_t i = 0; i < grid_.rows(); ++i)
        for (size_t j = 0; j < grid_.cols(); ++j) limits_.add(grid_.x[j], grid_.y[i], grid_.z[i * grid_.cols() + j]);
    if (limits_.has_z()) norm()->set_if_unset(limits_.zmin, limits_.zmax);
    rows_ = sampled_indices(grid_.rows(), props.rstride, props.rcount);
    cols_ = sampled_indices(grid_.cols(), props.cstride, props.ccount);
    const std::optional<QColor> solid =
        props.color.empty() ? std::nullopt : std::optional<QColor>(parse_color(props.color));
    const size_t nc = grid_.cols();
    for (size_t a = 0; a + 1 < rows_.size(); ++a)
        for (size_t b = 0; b + 1 < cols_.size(); ++b) {
            const size_t i0 = rows_[a], i1 = rows_[a + 1], j0 = cols_[b], j1 = cols_[b + 1];
            // The corners run around the cell: (i0, j0), (i0, j1), (i1, j1), (i1, j0). The slope
            // formulas below depend on this order.
            const double z[4] = {grid_.z[i0 * nc + j0], grid_.z[i0 * nc + j1], grid_.z[i1 * nc + j1],
                                 grid_.z[i1 * nc + j0]};
            // A cell with a non-finite corner gets no face and leaves a hole.
            if (!std::all_of(z, z + 4, [](double v) { return std::isfinite(v); })) continue;
            const double zmean = 0.25 * (z[0] + z[1] + z[2] + z[3]);
            QColor c;
            if (solid) {
                // Lambert shading on the face normal.
                const double dx = grid_.x[j1] - grid_.x[j0], dy = grid_.y[i1] - grid_.y[i0];
                // The slope along x is the mean of the cell's two x edges; gy does the same along
                // y. Heights 0, 2, 2, 0 with dx = 2 give gx = 1 and gy = 0.
                const double gx = 0.5 * ((z[1] - z[0]) + (z[2] - z[3])) / (dx != 0 ? dx : 1);
                const double gy = 0.5 * ((z[3] - z[0]) + (z[2] - z[1])) / (dy != 0 ? dy : 1);
                const double n = std::sqrt(gx * gx + gy * gy + 1.0);
                // (-gx, -gy, 1) / n is the unit normal. The absolute value lights both sides of a
                // face alike. A level face gets lit = 0.7071, so k = 0.55 + 0.45 × 0.7071, about
                // 0.87.
                const double lit = std::abs(-gx * kLight[0] - gy * kLight[1] + kLight[2]) / n;
                const double k = kAmbient + (1.0 - kAmbient) * lit;
                c = QColor::fromRgbF(static_cast<float>(solid->redF() * k), static_cast<float>(solid->greenF() * k),
                                     static_cast<float>(solid->blueF() * k));
                c.setAlphaF(static_cast<float>(alpha() * solid->alphaF()));
            } else {
                // The colour is stored with the face, which is why the opacity and the norm's
                // range are set before this loop.
                c = color_of(zmean, alpha());
            }
            // a and b are positions in rows_ and cols_, not grid indices; draw() uses them to
            // address its projected vertices.
            faces_.push_back({a, b, zmean, c});
        }
}

double Surface3D::depth(const Projection3D& projection) const {
    if (!limits_.has_z()) return 0.0;
    // The centre of the data box stands for the whole surface.
    return projection
        .project(0.5 * (limits_.xy.xmin + limits_.xy.xmax), 0.5 * (limits_.xy.ymin + limits_.xy.ymax),
                 0.5 * (limits_.zmin + limits_.zmax))
        .depth;
}

void Surface3D::draw(RenderContext& ctx) {
    set_last_extent({});
    Axes3D* ax = axes3d();
    if (ax == nullptr || faces_.empty()) return;
    const Projection3D proj = ax->projection();
    const QRectF box = ax->device_box();
    const size_t nr = rows_.size(), ncs = cols_.size(), nc = grid_.cols();
    // Each sampled vertex is projected once, row by row, and shared by the faces around it.
    std::vector<QPointF> dev(nr * ncs);
    std::vector<double> depth(nr * ncs);
    for (size_t a = 0; a < nr; ++a)
        for (size_t b = 0; b < ncs; ++b) {
            const size_t i = rows_[a], j = cols_[b];
            const Projected p = proj.project(grid_.x[j], grid_.y[i], grid_.z[i * nc + j]);
            // Projected fy grows upwards while device y grows downwards, so it is measured from
            // the bottom of the box.
            dev[a * ncs + b] = QPointF(box.left() + p.fx * box.width(), box.bottom() - p.fy * box.height());
            depth[a * ncs + b] = p.depth;
        }
    // Far faces first, so nearer ones cover them.
    std::vector<std::pair<double, size_t>> order(faces_.size());
    for (size_t f = 0; f < faces_.size(); ++f) {
        const size_t k = faces_[f].i0 * ncs + faces_[f].j0;
        // The sum orders faces just as the mean would. Cells with NaN heights have no face, so
        // such heights cannot reach the keys and upset std::sort. Equal depths fall back to the
        // face index, which keeps the order stable between draws.
        order[f] = {depth[k] + depth[k + 1] + depth[k + ncs] + depth[k + ncs + 1], f};
    }
    std::sort(order.begin(), order.end());
    PointBounds bounds;
    for (const QPointF& q : dev) bounds.add(q);
    const QRectF ext = bounds.rect();
    set_last_extent(ext);
    ctx.add_extent(ext);
    QPainter* p = ctx.painter();
    if (p == nullptr) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, antialiased_);
    if (linewidth_pt_ > 0.0) p->setPen(QPen(with_alpha(edge_, alpha()), ctx.px(linewidth_pt_)));
    else p->setPen(Qt::NoPen);
    QPointF quad[4];
    for (const auto& [key, f] : order) {
        const size_t k = faces_[f].i0 * ncs + faces_[f].j0;
        // The corners must go around the quad; swapping the last two would draw a bow tie.
        quad[0] = dev[k];
        quad[1] = dev[k + 1];
        quad[2] = dev[k + ncs + 1];
        quad[3] = dev[k + ncs];
        p->setBrush(faces_[f].color);
        p->drawPolygon(quad, 4);
    }
    p->restore();
}

FlatContourf3D::FlatContourf3D(const GridData& grid, double offset, const FlatContourProps& props)
    : ScalarMappable(props.cmap, props.norm), offset_(offset) {
    set_alpha(props.alpha);
    set_zorder(props.zorder);
    levels_ = filled_levels(grid, props.n_levels, props.levels);
    // Without a norm from the caller the colour range spans the outermost levels; a norm passed in
    // is left as it is.
    if (!props.norm && !levels_.empty()) norm()->set(levels_.front(), levels_.back());
    grid_ = grid;
    const GridRef ref{grid.x, grid.y, grid.z};
    // front() and back() need non-empty axes, so the limits are added only for a valid grid.
    // draw() and depth() take missing limits as nothing to show.
    if (ref.valid()) {
        limits_.add(grid.x.front(), grid.y.front(), offset);
        limits_.add(grid.x.back(), grid.y.back(), offset);
    }
}

const std::vector<PolygonSet>& FlatContourf3D::bands() const {
    // A separate flag is kept because an empty result is also possible and should not be traced
    // again.
    if (!traced_) {
        bands_ = contour_bands(GridRef{grid_.x, grid_.y, grid_.z}, levels_);
        traced_ = true;
    }
    return bands_;
}

double FlatContourf3D::depth(const Projection3D& projection) const {
    if (!limits_.has_z()) return 0.0;
    return projection
        .project(0.5 * (limits_.xy.xmin + limits_.xy.xmax), 0.5 * (limits_.xy.ymin + limits_.xy.ymax), offset_)
        .depth;
}

void FlatContourf3D::draw(RenderContext& ctx) {
    set_last_extent({});
    Axes3D* ax = axes3d();
    if (ax == nullptr || levels_.size() < 2 || !limits_.has_z()) return;
    const Projection3D proj = ax->projection();
    const QRectF box = ax->device_box();
    auto dev = [&](const XY& q) {
        const Projected p = proj.project(q.x, q.y, offset_);
        return QPointF(box.left() + p.fx * box.width(), box.bottom() - p.fy * box.height());
    };
    QPainter* p = ctx.painter();
    if (p) {
        p->save();
        // Neighbouring bands share borders, and antialiasing both sides would let the background
        // show through as thin seams.
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(Qt::NoPen);
    }
    PointBounds bounds;
    // The four corners are enough, since a flat rectangle projects to a quad that they bound.
    for (const auto& c : {XY{limits_.xy.xmin, limits_.xy.ymin}, XY{limits_.xy.xmax, limits_.xy.ymin},
                          XY{limits_.xy.xmax, limits_.xy.ymax}, XY{limits_.xy.xmin, limits_.xy.ymax}})
        bounds.add(dev(c));
    const QRectF ext = bounds.rect();
    set_last_extent(ext);
    ctx.add_extent(ext);
    if (p && paints_on_raster(*p) && !p->worldTransform().isRotating()) {
        // A plane seen in perspective is a projective map of its data rectangle.
        const QPolygonF rect({QPointF(limits_.xy.xmin, limits_.xy.ymin), QPointF(limits_.xy.xmax, limits_.xy.ymin),
                              QPointF(limits_.xy.xmax, limits_.xy.ymax), QPointF(limits_.xy.xmin, limits_.xy.ymax)});
        QPolygonF quad;
        for (const QPointF& c : rect) quad << dev(XY{c.x(), c.y()});
        QTransform to_device;
        // When no such map exists, for example with the plane seen edge-on, control falls through
        // to the paths below.
        if (QTransform::quadToQuad(rect, quad, to_device)) {
            std::vector<QRgb> colors;
            // n levels make n - 1 bands, each coloured by its middle: levels 0, 1, 2 use the
            // values 0.5 and 1.5. The path route below uses the same rule, so both give matching
            // colours.
            for (size_t b = 0; b + 1 < levels_.size(); ++b)
                colors.push_back(color_of(0.5 * (levels_[b] + levels_[b + 1]), alpha()).rgba());
            paint_bands_raster(*p, QRectF(0, 0, ctx.width_px(), ctx.height_px()), to_device,
                               GridRef{grid_.x, grid_.y, grid_.z}, levels_, colors);
            p->restore();
            return;
        }
    }
    // Calling bands() in the condition does the tracing, which is why bands_ may be read directly
    // in the body. Testing p first spares a measuring pass that work.
    for (size_t b = 0; p && b < bands().size(); ++b) {
        const PolygonSet& set = bands_[b];
        if (set.ring_count() == 0) continue;
        QPainterPath path;
        // Under winding fill a hole stays open only if its ring runs opposite to the ring around
        // it.
        path.setFillRule(Qt::WindingFill);
        size_t begin = 0;
        // ring_ends holds the index just past each ring: ends 4 and 7 mean points 0 to 3 and 4 to
        // 6.
        for (size_t end : set.ring_ends) {
            path.moveTo(dev(set.points[begin]));
            for (size_t k = begin + 1; k < end; ++k) path.lineTo(dev(set.points[k]));
            path.closeSubpath();
            begin = end;
        }
        p->fillPath(path, color_of(0.5 * (levels_[b] + levels_[b + 1]), alpha()));
    }
    if (p) p->restore();
}

std::shared_ptr<Surface3D> plot_surface(Axes3D& axes, const GridData& grid, const SurfaceProps& props) {
    return axes.add(std::make_shared<Surface3D>(grid, props));
}

std::shared_ptr<FlatContourf3D> contourf_on_plane(Axes3D& axes, const GridData& grid, double offset,
                                                  const FlatContourProps& props) {
    return axes.add(std::make_shared<FlatContourf3D>(grid, offset, props));
}

}  // namespace velorim::figure
