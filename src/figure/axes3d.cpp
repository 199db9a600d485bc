#include "figure/axes3d.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <optional>

#include "figure/legend.h"
#include "figure/text.h"
#include "figure/ticks.h"

namespace velorim::figure {
namespace {

// Panes and axis lines sit on the box enlarged by this fraction of each range on every side.
constexpr double kBoxPad = 1.0 / 48.0;
// An eye direction component this small means the view is edge-on to that axis's faces.
constexpr double kEdgeOn = 1e-9;
// Pane greys for x, y, z and their opacity.
constexpr double kPaneGrey[3] = {0.95, 0.90, 0.925};
constexpr double kPaneAlpha = 0.5;
const QColor kGridColor(0xd0, 0xd0, 0xd0);
constexpr double kGridWidthPt = 0.8;
constexpr double kAxisLineWidthPt = 0.8;
constexpr double kTickLengthPt = 4.0;
constexpr double kTickLabelPadPt = 3.0;
constexpr double kAxisLabelPadPt = 6.0;
constexpr int kMaxTickBins = 9;
// A drag across the whole box turns the view by this many degrees.
constexpr double kDragDegrees = 180.0;
// A floor point found under the pointer must project back this close to it.
constexpr double kFloorHitTolerancePx = 0.5;
constexpr double kDefaultElev = 30.0;
constexpr double kDefaultAzim = -60.0;

struct Range {
    double lo, hi;
};

}  // namespace

void DataLimits3D::add(double x, double y, double z) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    xy.add(x, y);
    zmin = std::min(zmin, z);
    zmax = std::max(zmax, z);
}

void DataLimits3D::merge(const DataLimits3D& other) {
    xy.merge(other.xy);
    zmin = std::min(zmin, other.zmin);
    zmax = std::max(zmax, other.zmax);
}

Axes3D* Artist3D::axes3d() const { return dynamic_cast<Axes3D*>(axes()); }

Axes3D::Axes3D(Figure& figure, Box position) : SquareAxes(figure, position) {
    view_.elev = kDefaultElev;
    view_.azim = kDefaultAzim;
    home_ = view_;
    grid().visible = true;
    // The three axes have their own styles; the plain ones would draw a frame and ticks.
    for (const char* s : {"left", "right", "top", "bottom"}) spine(s).visible = false;
}

void Axes3D::view_init(double elev, double azim) {
    set_view(elev, azim);
    home_ = view_;
}

void Axes3D::set_view(double elev, double azim) {
    view_.elev = std::isfinite(elev) ? elev : kDefaultElev;
    view_.azim = std::isfinite(azim) ? std::remainder(azim, 360.0) : kDefaultAzim;
}

void Axes3D::reset_view() { view_ = home_; }

bool Axes3D::rotate_by_drag(double dx_px, double dy_px) {
    const QRectF b = device_box();
    if (b.width() <= 0.0 || b.height() <= 0.0) return false;
    set_view(view_.elev + dy_px / b.height() * kDragDegrees, view_.azim - dx_px / b.width() * kDragDegrees);
    return true;
}

void Axes3D::set_zlim(double lo, double hi) {
    zlo_ = lo;
    zhi_ = hi;
    z_auto_ = false;
}

std::pair<double, double> Axes3D::zlim() const { return {zlo_, zhi_}; }

DataLimits3D Axes3D::limits3d() const {
    DataLimits3D lim;
    for (const auto& a : artists())
        if (a->visible())
            if (const auto* a3 = dynamic_cast<const Artist3D*>(a.get())) lim.merge(a3->limits3d());
    return lim;
}

void Axes3D::autoscale_view() {
    Axes::autoscale_view();
    if (!z_auto_) return;
    const DataLimits3D lim = limits3d();
    if (!lim.has_z()) {
        zlo_ = 0.0;
        zhi_ = 1.0;
    } else if (lim.zmax > lim.zmin) {
        zlo_ = lim.zmin;
        zhi_ = lim.zmax;
    } else {
        const double half = lim.zmin != 0.0 ? 0.05 * std::abs(lim.zmin) : 0.05;
        zlo_ = lim.zmin - half;
        zhi_ = lim.zmax + half;
    }
}

Limits3D Axes3D::limits() const {
    const auto [x0, x1] = xlim();
    const auto [y0, y1] = ylim();
    return Limits3D{x0, x1, y0, y1, zlo_, zhi_};
}

Projection3D Axes3D::projection() const {
    const auto x = xview(), y = yview();
    return Projection3D(view_, Limits3D{x.lo, x.hi, y.lo, y.hi, zlo_, zhi_});
}

QPointF Axes3D::fraction_to_device(double fx, double fy) const {
    const QRectF b = device_box();
    return {b.left() + fx * b.width(), b.bottom() - fy * b.height()};
}

QPointF Axes3D::project3d(double x, double y, double z) const {
    const Projected p = projection().project(x, y, z);
    return fraction_to_device(p.fx, p.fy);
}

std::optional<QPointF> Axes3D::project_to_axes_fraction(double x, double y, double z) const {
    const QRectF b = device_box();
    if (!laid_out_ || !(b.width() > 0.0) || !(b.height() > 0.0)) return std::nullopt;
    const Projected p = projection().project(x, y, z);
    if (!std::isfinite(p.fx) || !std::isfinite(p.fy)) return std::nullopt;
    return QPointF(std::clamp(p.fx, 0.0, 1.0), std::clamp(p.fy, 0.0, 1.0));
}

QPointF Axes3D::project(double x, double y) const { return project3d(x, y, zlo_); }

void Axes3D::project(std::span<const double> x, std::span<const double> y, std::vector<QPointF>& out) const {
    const std::size_t n = std::min(x.size(), y.size());
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = project3d(x[i], y[i], zlo_);
}

std::optional<QPointF> Axes3D::floor_point_at(QPointF device_px) const {
    if (!laid_out_) return std::nullopt;
    const auto x = xview(), y = yview();
    if (!(x.hi > x.lo) || !(y.hi > y.lo)) return std::nullopt;
    // A plane seen through a camera maps to the screen by a projective transform: the one that
    // takes the unit square to the floor's four projected corners.
    const QPolygonF unit{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};
    const QPolygonF seen{project3d(x.lo, y.lo, zlo_), project3d(x.hi, y.lo, zlo_), project3d(x.hi, y.hi, zlo_),
                         project3d(x.lo, y.hi, zlo_)};
    QTransform to_screen;
    if (!QTransform::quadToQuad(unit, seen, to_screen)) return std::nullopt;
    bool invertible = false;
    const QTransform to_floor = to_screen.inverted(&invertible);
    if (!invertible) return std::nullopt;
    const QPointF u = to_floor.map(device_px);
    const QPointF floor(x.lo + u.x() * (x.hi - x.lo), y.lo + u.y() * (y.hi - y.lo));
    if (!std::isfinite(floor.x()) || !std::isfinite(floor.y())) return std::nullopt;
    // Above the horizon the transform answers with a point behind the eye.
    const QPointF back = project3d(floor.x(), floor.y(), zlo_);
    if (!(std::hypot(back.x() - device_px.x(), back.y() - device_px.y()) <= kFloorHitTolerancePx)) return std::nullopt;
    return floor;
}

void Axes3D::set_zlabel(const std::string& text, double size_pt) {
    axis_style_[2].label = text;
    axis_style_[2].label_size_pt = size_pt;
}

void Axes3D::draw(RenderContext& ctx) {
    autoscale_view();
    layout(ctx);
    laid_out_ = true;
    for (auto& t : drawn_ticks_) t.clear();
    // x and y take their texts and colours from the plain axis styles, z from its own.
    axis_style_[0].label = xaxis().label;
    axis_style_[1].label = yaxis().label;
    axis_style_[0].color = xaxis().label_color;
    axis_style_[1].color = yaxis().label_color;
    const Projection3D proj = projection();
    draw_background(ctx);
    if (!axis_off()) draw_box_decorations(ctx, proj);
    // Equal z-orders: farther 3D artists first, flat overlay artists after them.
    struct Entry {
        Artist* artist;
        double zorder, depth;
        std::uint64_t order;
    };
    std::vector<Entry> entries;
    for (Artist* a : draw_order()) {
        if (!a->visible()) continue;
        const auto* a3 = dynamic_cast<const Artist3D*>(a);
        entries.push_back({a, a->zorder(), a3 ? a3->depth(proj) : INFINITY, a->insertion_order()});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.zorder != b.zorder) return a.zorder < b.zorder;
        return a.depth < b.depth;
    });
    for (const Entry& e : entries) e.artist->draw(ctx);
    draw_decorations(ctx);
    if (Legend* legend = get_legend(); legend && legend->visible()) legend->draw(ctx);
}

void Axes3D::draw_decorations(RenderContext& ctx) { draw_title(ctx); }

void Axes3D::draw_box_decorations(RenderContext& ctx, const Projection3D& proj) {
    QPainter* p = ctx.painter();
    const Limits3D lim = limits();
    const Range range[3] = {{lim.xmin, lim.xmax}, {lim.ymin, lim.ymax}, {lim.zmin, lim.zmax}};
    Range padded[3];
    for (int k = 0; k < 3; ++k) {
        const double pad = kBoxPad * (range[k].hi - range[k].lo);
        padded[k] = {range[k].lo - pad, range[k].hi + pad};
    }
    const Vec3& d = proj.eye_direction();
    // Each pane stands on the face of its axis farther from the eye.
    double pane_at[3], near_at[3];
    // Seen edge-on, a pane goes to the far (max) face in views from straight above or below,
    // else to the min face, as the reference library settles the tie.
    const bool polar_view = std::abs(d[2]) > 1.0 - 1e-12;
    for (int k = 0; k < 3; ++k) {
        const bool tie = std::abs(d[k]) < kEdgeOn;
        const bool at_min = tie ? !polar_view : d[k] > 0.0;
        pane_at[k] = at_min ? padded[k].lo : padded[k].hi;
        near_at[k] = at_min ? padded[k].hi : padded[k].lo;
    }
    auto dev = [&](double x, double y, double z) {
        const Projected q = proj.project(x, y, z);
        return fraction_to_device(q.fx, q.fy);
    };
    auto dev3 = [&](const double c[3]) { return dev(c[0], c[1], c[2]); };
    auto extent_of = [&](QPointF q) { ctx.add_extent(QRectF(q, QSizeF(0, 0)).adjusted(-1, -1, 1, 1)); };

    if (p) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
    }
    // Panes.
    for (int k = 0; k < 3 && panes_visible_; ++k) {
        const int a = (k + 1) % 3, b = (k + 2) % 3;
        QPolygonF poly;
        const double corners[4][2] = {{padded[a].lo, padded[b].lo},
                                      {padded[a].hi, padded[b].lo},
                                      {padded[a].hi, padded[b].hi},
                                      {padded[a].lo, padded[b].hi}};
        for (const auto& c : corners) {
            double pt[3];
            pt[k] = pane_at[k];
            pt[a] = c[0];
            pt[b] = c[1];
            poly << dev3(pt);
        }
        for (const QPointF& q : poly) extent_of(q);
        if (p) {
            QColor c;
            c.setRgbF(kPaneGrey[k], kPaneGrey[k], kPaneGrey[k], kPaneAlpha);
            p->setPen(Qt::NoPen);
            p->setBrush(c);
            p->drawPolygon(poly);
        }
    }
    // Ticks of each axis.
    std::vector<double> ticks[3];
    std::vector<std::string> labels[3];
    for (int k = 0; k < 3; ++k) {
        if (!axis_style_[k].visible) continue;
        const double length_pt = 0.7 * device_box().width() * 72.0 / ctx.dpi();
        const int bins = std::min(kMaxTickBins, tick_bins(length_pt, axis_style_[k].tick_label_size_pt, true));
        const TickSet t = make_ticks(range[k].lo, range[k].hi, bins);
        ticks[k] = t.values;
        labels[k] = t.labels;
        drawn_ticks_[k] = t.values;
    }
    // Grid lines on the panes.
    if (p && grid().visible) {
        p->setPen(QPen(kGridColor, ctx.px(kGridWidthPt)));
        for (int k = 0; k < 3; ++k) {
            for (int j = 0; j < 3; ++j) {
                if (j == k) continue;
                const int m = 3 - k - j;
                for (double t : ticks[j]) {
                    double u[3], v[3];
                    u[k] = v[k] = pane_at[k];
                    u[j] = v[j] = t;
                    u[m] = padded[m].lo;
                    v[m] = padded[m].hi;
                    p->drawLine(dev3(u), dev3(v));
                }
            }
        }
    }
    // Axis lines, ticks and labels. The line of axis k runs along the edge where the pane of
    // the vertical axis (for x and y) meets the near side of the remaining axis; the z axis
    // stands at the near x and the far y.
    const QPointF centre = dev((range[0].lo + range[0].hi) / 2, (range[1].lo + range[1].hi) / 2,
                               (range[2].lo + range[2].hi) / 2);
    // Outward on the screen from `from` towards `to`. Seen end-on (the outward axis points at the
    // eye) that step shrinks to a few pixels of perspective noise, so away from the box centre is
    // the steadier direction.
    const double min_step_px = 0.02 * std::max(device_box().width(), 1.0);
    auto outward = [&](QPointF from, QPointF to) -> std::optional<QPointF> {
        QPointF dir = to - from;
        double dl = std::hypot(dir.x(), dir.y());
        if (!(dl > min_step_px)) {
            dir = from - centre;
            dl = std::hypot(dir.x(), dir.y());
        }
        if (!(dl > 1e-9)) return std::nullopt;
        return dir / dl;
    };
    for (int k = 0; k < 3; ++k) {
        if (!axis_style_[k].visible) continue;
        double base[3] = {0.0, 0.0, 0.0};
        int outward_axis;
        if (k == 0) {
            base[1] = near_at[1];
            base[2] = pane_at[2];
            outward_axis = 1;
        } else if (k == 1) {
            base[0] = near_at[0];
            base[2] = pane_at[2];
            outward_axis = 0;
        } else {
            base[0] = near_at[0];
            base[1] = pane_at[1];
            outward_axis = 0;
        }
        double e0[3] = {base[0], base[1], base[2]}, e1[3] = {base[0], base[1], base[2]};
        e0[k] = padded[k].lo;
        e1[k] = padded[k].hi;
        const QPointF l0 = dev3(e0), l1 = dev3(e1);
        extent_of(l0);
        extent_of(l1);
        if (p) {
            p->setPen(QPen(axis_style_[k].color, ctx.px(kAxisLineWidthPt)));
            p->drawLine(l0, l1);
        }
        // Outward: from the box along the outward axis, as it looks on the screen.
        const double sign = base[outward_axis] >= 0.5 * (padded[outward_axis].lo + padded[outward_axis].hi) ? 1.0 : -1.0;
        double reach = 0.0;
        QPointF tick_dir_sum(0.0, 0.0);  // the axis name follows its tick labels
        TextProps tp;
        tp.font.size_pt = axis_style_[k].tick_label_size_pt;
        tp.color = axis_style_[k].color.name().toStdString();
        tp.ha = "center";
        tp.va = "center";
        for (size_t i = 0; i < ticks[k].size(); ++i) {
            double a[3] = {base[0], base[1], base[2]};
            a[k] = ticks[k][i];
            double b[3] = {a[0], a[1], a[2]};
            b[outward_axis] += sign * 0.1 * (range[outward_axis].hi - range[outward_axis].lo);
            const QPointF pa = dev3(a);
            const auto dir_or = outward(pa, dev3(b));
            if (!dir_or) continue;
            QPointF dir = *dir_or;
            // The z axis stands upright: its numbers go sideways even when its outward axis points
            // at the eye and projects mostly up or down (azimuths near 0° and 180°).
            if (k == 2 && std::abs(dir.y()) > std::abs(dir.x())) dir = QPointF(pa.x() >= centre.x() ? 1.0 : -1.0, 0.0);
            tick_dir_sum += dir;
            const QPointF tick_end = pa + ctx.px(kTickLengthPt) * dir;
            if (p) p->drawLine(pa, tick_end);
            if (!axis_style_[k].labels_visible) continue;
            const QRectF size = ctx.text_size(labels[k][i], tp.font);
            const double half = 0.5 * (std::abs(dir.x()) * size.width() + std::abs(dir.y()) * size.height());
            const QPointF at = tick_end + (ctx.px(kTickLabelPadPt) + half) * dir;
            draw_text_at(ctx, at, labels[k][i], tp);
            reach = std::max(reach, ctx.px(kTickLengthPt + kTickLabelPadPt) + 2 * half);
        }
        if (!axis_style_[k].label.empty()) {
            double mid[3] = {base[0], base[1], base[2]};
            mid[k] = 0.5 * (range[k].lo + range[k].hi);
            double out[3] = {mid[0], mid[1], mid[2]};
            out[outward_axis] += sign * 0.1 * (range[outward_axis].hi - range[outward_axis].lo);
            const QPointF pm = dev3(mid);
            const double sum_len = std::hypot(tick_dir_sum.x(), tick_dir_sum.y());
            const auto dir_or = sum_len > 1e-9 ? std::optional<QPointF>(tick_dir_sum / sum_len) : outward(pm, dev3(out));
            if (dir_or) {
                const QPointF dir = *dir_or;
                TextProps lp;
                lp.font.size_pt = axis_style_[k].label_size_pt;
                lp.color = axis_style_[k].color.name().toStdString();
                lp.ha = "center";
                lp.va = "center";
                const QRectF size = ctx.text_size(axis_style_[k].label, lp.font);
                const double half = 0.5 * (std::abs(dir.x()) * size.width() + std::abs(dir.y()) * size.height());
                draw_text_at(ctx, pm + (reach + ctx.px(kAxisLabelPadPt) + half) * dir, axis_style_[k].label, lp);
            }
        }
    }
    if (p) p->restore();
}

}  // namespace velorim::figure
