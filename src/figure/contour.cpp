#include "figure/point_bounds.h"
#include "figure/contour.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "figure/axes.h"
#include "figure/colors.h"
#include "figure/contour_label_placement.h"
#include "figure/contour_levels.h"
#include "figure/line2d.h"
#include "figure/polyline_thin.h"
#include "figure/text.h"

namespace velorim::figure {
namespace {

// Room kept on each side of an inline label, in the line and from the axes' edges, in points
// (5 pixels at 100 dpi).
constexpr double kLabelSpacingPt = 3.6;
// On a raster device a line is stroked through vertices at least this far apart: a fine grid in
// a small panel puts several vertices in each pixel, and every one costs the stroker a round join
// (a 12 × 12 mosaic at resolution 400 spent most of its 9 s there) without changing a pixel.
constexpr double kMinRasterStepPx = 0.5;

// Label sizes for the placement are measured at this resolution and scaled, so that the screen
// and an export at another resolution lay the labels out alike (text metrics at small pixel
// sizes do not scale exactly).
constexpr double kLabelMetricsDpi = 1200.0;

QSizeF label_size(const RenderContext& ctx, const std::string& text, const FontSpec& face) {
    QImage probe(1, 1, QImage::Format_RGB32);
    const int dpm = static_cast<int>(std::lround(kLabelMetricsDpi / 0.0254));
    probe.setDotsPerMeterX(dpm);
    probe.setDotsPerMeterY(dpm);
    const RenderContext fine(nullptr, &probe, kLabelMetricsDpi, 1.0, 1.0);
    return fine.text_size(text, face).size() * (ctx.dpi() / kLabelMetricsDpi);
}

DevicePath to_device(const Axes& axes, const Polyline& line) {
    DevicePath d;
    d.closed = line.closed;
    d.pts.reserve(line.points.size());
    d.s.reserve(line.points.size());
    double s = 0.0;
    for (const XY& p : line.points) {
        const QPointF q = axes.project(p.x, p.y);
        if (!d.pts.empty()) {
            const double dx = q.x() - d.pts.back().x(), dy = q.y() - d.pts.back().y();
            s += std::sqrt(dx * dx + dy * dy);  // far off-screen lengths may overflow: no label then
        }
        d.pts.push_back(q);
        d.s.push_back(s);
    }
    return d;
}

}  // namespace

std::optional<std::pair<double, double>> finite_range(const std::vector<double>& z) {
    double lo = INFINITY, hi = -INFINITY;
    for (double v : z)
        if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
    if (lo > hi) return std::nullopt;
    return std::pair{lo, hi};
}

ContourSet::ContourSet(const GridData& grid, const ContourProps& props)
    : ScalarMappable(props.cmap, props.norm), linewidth_pt_(props.linewidth_pt) {
    set_alpha(props.alpha);
    set_zorder(props.zorder);
    if (!props.color.empty()) single_color_ = parse_color(props.color);
    const GridRef ref{grid.x, grid.y, grid.z};
    if (ref.valid()) {
        limits_.add(grid.x.front(), grid.y.front());
        limits_.add(grid.x.back(), grid.y.back());
        limits_.sticky_x = limits_.sticky_y = true;
    }
    levels_ = props.levels;
    if (levels_.empty())
        if (auto r = finite_range(grid.z)) levels_ = contour_levels(r->first, r->second, props.n_levels);
    if (!props.norm && !levels_.empty()) norm()->set(levels_.front(), levels_.back());
    texts_ = level_labels(levels_);
    lines_ = contour_lines(ref, levels_);
}

QColor ContourSet::level_color(size_t level) const {
    if (single_color_) return with_alpha(*single_color_, alpha());
    return color_of(levels_[level], alpha());
}

void ContourSet::clabel(double fontsize_pt, bool inline_break) {
    label_size_pt_ = fontsize_pt;
    inline_break_ = inline_break;
}

void ContourSet::draw(RenderContext& ctx) {
    drawn_labels_.clear();
    set_last_extent({});
    if (axes() == nullptr) return;
    QPainter* p = ctx.painter();
    const double lw = ctx.px(linewidth_pt_);
    TextProps tp;
    if (label_size_pt_) tp.font.size_pt = *label_size_pt_;
    tp.ha = "center";
    tp.va = "center";
    const double gap = ctx.px(kLabelSpacingPt);
    PointBounds bounds;
    LabelPlacer placer(axes()->device_box(), gap);
    const bool raster = p && p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Raster &&
                        p->transform().type() <= QTransform::TxTranslate;
    std::vector<QPointF> thinned;
    if (p) {
        p->save();
        apply_clip(ctx);
        p->setRenderHint(QPainter::Antialiasing, true);
    }
    for (size_t k = 0; k < levels_.size(); ++k) {
        const QColor c = level_color(k);
        QPen pen(c, lw);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::RoundJoin);
        if (single_color_ && levels_[k] < 0.0) pen.setDashPattern(dash_pattern("--"));
        const QSizeF label = label_size_pt_ ? label_size(ctx, texts_[k], tp.font) : QSizeF();
        for (const Polyline& line : lines_[k]) {
            if (line.points.size() < 2) continue;
            const DevicePath d = to_device(*axes(), line);
            if (d.length() <= 0.0) continue;
            const auto draw_piece = [&](const std::vector<QPointF>& piece) {
                if (piece.size() < 2) return;
                for (const QPointF& q : piece) bounds.add(q);
                if (p) {
                    const std::vector<QPointF>& stroke = raster ? thin_polyline(piece, kMinRasterStepPx, thinned) : piece;
                    p->setPen(pen);
                    p->drawPolyline(stroke.data(), static_cast<int>(stroke.size()));
                }
            };
            const std::optional<LabelSpot> spot =
                label_size_pt_ ? placer.place(d, label) : std::optional<LabelSpot>();
            if (spot) drawn_labels_.push_back({texts_[k], spot->centre, spot->angle_deg, k, label});
            if (spot && inline_break_)
                for (const auto& piece : placer.break_under(d, *spot, label.width())) draw_piece(piece);
            else
                draw_piece(d.pts);
        }
    }
    if (p) p->restore();
    QRectF ext = bounds.rect(0.5 * lw);
    for (const ContourLabel& label : drawn_labels_) {
        tp.color = to_hex(level_color(label.level));
        tp.alpha = alpha();
        tp.rotation_deg = label.angle_deg;
        const QPolygonF outline = draw_text_at(ctx, label.position, label.text, tp);
        ext |= outline.boundingRect();
    }
    if (clip_on()) ext = ext.intersected(axes()->device_box());
    set_last_extent(ext);
    if (!ext.isEmpty()) ctx.add_extent(ext);
}

DataLimits ContourSet::data_limits() const { return limits_; }

std::shared_ptr<ContourSet> contour(Axes& axes, const GridData& grid, const ContourProps& props) {
    return axes.add(std::make_shared<ContourSet>(grid, props));
}

}  // namespace velorim::figure
