#include "figure/point_bounds.h"
#include "figure/contour.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "figure/axes.h"
#include "figure/colors.h"
#include "figure/contour_levels.h"
#include "figure/line2d.h"
#include "figure/text.h"

namespace velorim::figure {
namespace {

// Gap left on each side of an inline label, in points, and how much longer than its label a
// line must be to carry one.
constexpr double kLabelSpacingPt = 3.6;
constexpr double kLabelRoomFactor = 1.2;

struct DevicePath {
    std::vector<QPointF> pts;
    std::vector<double> s;  // cumulative length
};

DevicePath to_device(const Axes& axes, const Polyline& line) {
    DevicePath d;
    d.pts.reserve(line.points.size());
    d.s.reserve(line.points.size());
    double s = 0.0;
    for (const XY& p : line.points) {
        const QPointF q = axes.project(p.x, p.y);
        if (!d.pts.empty()) s += std::hypot(q.x() - d.pts.back().x(), q.y() - d.pts.back().y());
        d.pts.push_back(q);
        d.s.push_back(s);
    }
    return d;
}

QPointF point_at(const DevicePath& d, double s) {
    auto it = std::lower_bound(d.s.begin(), d.s.end(), s);
    if (it == d.s.begin()) return d.pts.front();
    if (it == d.s.end()) return d.pts.back();
    const size_t k = static_cast<size_t>(it - d.s.begin());
    const double seg = d.s[k] - d.s[k - 1];
    const double t = seg > 0.0 ? (s - d.s[k - 1]) / seg : 0.0;
    return d.pts[k - 1] + t * (d.pts[k] - d.pts[k - 1]);
}

// The part of the path between arc lengths a and b.
std::vector<QPointF> sub_path(const DevicePath& d, double a, double b) {
    std::vector<QPointF> out;
    if (b <= a) return out;
    out.push_back(point_at(d, a));
    for (size_t k = 0; k < d.pts.size(); ++k)
        if (d.s[k] > a && d.s[k] < b) out.push_back(d.pts[k]);
    out.push_back(point_at(d, b));
    return out;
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
    lines_.reserve(levels_.size());
    for (double level : levels_) lines_.push_back(ref.valid() ? contour_lines(ref, level) : std::vector<Polyline>{});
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
        const QSizeF label_size = label_size_pt_ ? ctx.text_size(texts_[k], tp.font).size() : QSizeF();
        for (const Polyline& line : lines_[k]) {
            if (line.points.size() < 2) continue;
            const DevicePath d = to_device(*axes(), line);
            const double total = d.s.back();
            if (total <= 0.0) continue;
            std::vector<std::vector<QPointF>> pieces;
            const double room = label_size.width() + 2 * gap;
            if (label_size_pt_ && total > kLabelRoomFactor * room) {
                const double mid = 0.5 * total;
                const QPointF at = point_at(d, mid);
                const QPointF a = point_at(d, mid - 0.5 * label_size.width());
                const QPointF b = point_at(d, mid + 0.5 * label_size.width());
                double angle = std::atan2(-(b.y() - a.y()), b.x() - a.x()) * 180.0 / std::numbers::pi;
                if (angle > 90.0) angle -= 180.0;
                if (angle <= -90.0) angle += 180.0;
                drawn_labels_.push_back({texts_[k], at, angle, k});
                if (inline_break_) {
                    pieces.push_back(sub_path(d, 0.0, mid - 0.5 * room));
                    pieces.push_back(sub_path(d, mid + 0.5 * room, total));
                } else {
                    pieces.push_back(d.pts);
                }
            } else {
                pieces.push_back(d.pts);
            }
            for (const auto& piece : pieces) {
                if (piece.size() < 2) continue;
                for (const QPointF& q : piece) bounds.add(q);
                if (p) {
                    p->setPen(pen);
                    p->drawPolyline(piece.data(), static_cast<int>(piece.size()));
                }
            }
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
