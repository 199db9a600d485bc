/*
 * Places polylines, scatter markers and texts given in 3D coordinates on the 2D device. The axes'
 * projection turns each point into box fractions plus a depth, and device_of() turns the fractions
 * into pixels. The line and scatter constructors check their styles and cut the coordinate vectors
 * to one length, which the loops rely on. Each draw() clears the last extent, projects afresh and
 * records the new one; lines and scatters do so even without a painter. depth() reduces an artist
 * to a single value, while a scatter also sorts its own points.
 */
#include "figure/point_bounds.h"
#include "base/excerpt.h"
#include "figure/art3d.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "figure/colors.h"
#include "base/error.h"

namespace velorim::figure {
namespace {

// Depth shading keeps the farthest marker at this share of its opacity.
constexpr double kFarthestShade = 0.3;
constexpr double kMarkerEdgePt = 1.0;

QPointF device_of(const Axes3D& ax, const Projected& p) {
    const QRectF b = ax.device_box();
    // fy grows upwards and device y grows downwards, hence the subtraction: in a box from y 100 to
    // 300, fy 0.25 lands at 300 - 50 = 250.
    return {b.left() + p.fx * b.width(), b.bottom() - p.fy * b.height()};
}

// Points with a non-finite coordinate are left out of both the sum and the count, so a gap cannot
// turn the mean into NaN. With no finite point the result is 0.0. y and z must be at least as long
// as x.
double mean_depth(const Projection3D& proj, const std::vector<double>& x, const std::vector<double>& y,
                  const std::vector<double>& z) {
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || !std::isfinite(z[i])) continue;
        sum += proj.project(x[i], y[i], z[i]).depth;
        ++n;
    }
    return n ? sum / static_cast<double>(n) : 0.0;
}

DataLimits3D limits_of(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z) {
    DataLimits3D lim;
    for (size_t i = 0; i < x.size(); ++i) lim.add(x[i], y[i], z[i]);
    return lim;
}

// Lengths 5, 4 and 6 all become 4. Loops elsewhere run to the size of x and index y and z
// unchecked, so this must happen before any of them.
void trim(std::vector<double>& x, std::vector<double>& y, std::vector<double>& z) {
    const size_t n = std::min({x.size(), y.size(), z.size()});
    x.resize(n);
    y.resize(n);
    z.resize(n);
}

}  // namespace

Line3D::Line3D(std::vector<double> x, std::vector<double> y, std::vector<double> z, const LineProps& props,
               QColor color)
    : x_(std::move(x)), y_(std::move(y)), z_(std::move(z)), props_(props), color_(color) {
    // The same styles and checks as plain lines.
    if (!is_known_linestyle(props_.linestyle))
        throw velorim::Error("Estilo de linha inválido: \"" + excerpt(props_.linestyle) + "\"");
    if (!is_known_marker(props_.marker)) throw velorim::Error("Marcador inválido: \"" + excerpt(props_.marker) + "\"");
    // An empty string is the one internal form of "nothing to draw", so the drawing code needs a
    // single test. This follows the checks above, so an error message quotes the caller's own
    // spelling.
    if (props_.linestyle == "None" || props_.linestyle == "none" || props_.linestyle == " ") props_.linestyle.clear();
    if (props_.marker == "None" || props_.marker == "none") props_.marker.clear();
    trim(x_, y_, z_);
    set_alpha(props.alpha);
    set_zorder(props.zorder);
    set_label(props.label);
}

DataLimits3D Line3D::limits3d() const { return limits_of(x_, y_, z_); }
double Line3D::depth(const Projection3D& projection) const { return mean_depth(projection, x_, y_, z_); }

void Line3D::draw(RenderContext& ctx) {
    // Cleared before the early return, so a line that draws nothing does not keep the box of an
    // earlier draw.
    set_last_extent({});
    Axes3D* ax = axes3d();
    if (ax == nullptr || x_.empty()) return;
    const Projection3D proj = ax->projection();
    // Starts with one empty run so that back() is valid from the first point on.
    std::vector<std::vector<QPointF>> runs(1);
    std::vector<QPointF> markers;
    PointBounds bounds;
    for (size_t i = 0; i < x_.size(); ++i) {
        if (!std::isfinite(x_[i]) || !std::isfinite(y_[i]) || !std::isfinite(z_[i])) {
            // A gap closes the current run, and a second gap in a row finds the new run still
            // empty and adds none. Good, good, NaN, NaN, good gives runs of two points and one;
            // the single point gets no stroke but can still get a marker.
            if (!runs.back().empty()) runs.emplace_back();
            continue;
        }
        const QPointF q = device_of(*ax, proj.project(x_[i], y_[i], z_[i]));
        runs.back().push_back(q);
        // Counted by data index, gaps included: with markevery 3 the candidates are 0, 3, 6, and a
        // gap at 3 drops that marker without shifting the others. max() keeps the divisor at 1 or
        // more.
        if (!props_.marker.empty() && i % static_cast<size_t>(std::max(1, props_.markevery)) == 0) markers.push_back(q);
        bounds.add(q);
    }
    const double lw = ctx.px(props_.linewidth_pt);
    // The padding covers strokes and markers that reach past the points themselves. The extent is
    // stored before the painter test, so a pass without a painter still measures the line.
    const QRectF ext = bounds.rect(lw + ctx.px(props_.markersize_pt));
    set_last_extent(ext);
    ctx.add_extent(ext);
    QPainter* p = ctx.painter();
    if (p == nullptr) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    const QColor c = with_alpha(color_, alpha());
    if (!props_.linestyle.empty() && props_.linewidth_pt > 0.0) {
        QPen pen(c, lw);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::RoundJoin);
        if (props_.linestyle != "-") pen.setDashPattern(dash_pattern(props_.linestyle));
        p->setPen(pen);
        for (const auto& run : runs)
            if (run.size() >= 2) p->drawPolyline(run.data(), static_cast<int>(run.size()));
    }
    // Without a face colour of its own the marker is filled in the line colour; either way the
    // artist's opacity applies.
    const QColor face = props_.markerfacecolor.empty() ? c : with_alpha(parse_color(props_.markerfacecolor), alpha());
    for (const QPointF& m : markers) draw_marker(*p, props_.marker, m, ctx.px(props_.markersize_pt), c, face, ctx.px(kMarkerEdgePt));
    p->restore();
}

void Line3D::draw_legend_handle(RenderContext& ctx, const QRectF& box) const {
    QPainter* p = ctx.painter();
    if (p == nullptr) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    const QColor c = with_alpha(color_, alpha());
    const double y = box.center().y();
    if (!props_.linestyle.empty() && props_.linewidth_pt > 0.0) {
        QPen pen(c, ctx.px(props_.linewidth_pt));
        if (props_.linestyle != "-") pen.setDashPattern(dash_pattern(props_.linestyle));
        p->setPen(pen);
        p->drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
    }
    if (!props_.marker.empty())
        draw_marker(*p, props_.marker, QPointF(box.center().x(), y), ctx.px(props_.markersize_pt), c, c,
                    ctx.px(kMarkerEdgePt));
    p->restore();
}

Scatter3D::Scatter3D(std::vector<double> x, std::vector<double> y, std::vector<double> z, const ScatterProps& props)
    : x_(std::move(x)), y_(std::move(y)), z_(std::move(z)), props_(props), color_(parse_color(props.color)) {
    if (!is_known_marker(props_.marker) || props_.marker.empty())
        throw velorim::Error("Marcador inválido: \"" + excerpt(props_.marker) + "\"");
    trim(x_, y_, z_);
    set_alpha(props.alpha);
    set_zorder(props.zorder);
    set_label(props.label);
}

DataLimits3D Scatter3D::limits3d() const { return limits_of(x_, y_, z_); }
double Scatter3D::depth(const Projection3D& projection) const { return mean_depth(projection, x_, y_, z_); }

void Scatter3D::draw(RenderContext& ctx) {
    set_last_extent({});
    // Filled with zeros in data order first, so skipped points, and every point after an early
    // return, report opacity 0.
    drawn_alphas_.assign(x_.size(), 0.0);
    Axes3D* ax = axes3d();
    if (ax == nullptr || x_.empty()) return;
    const Projection3D proj = ax->projection();
    // Indexed like the data; order lists the indices that were projected, so the untouched entries
    // of skipped points are not read.
    std::vector<Projected> pr(x_.size());
    std::vector<size_t> order;
    double dmin = INFINITY, dmax = -INFINITY;
    for (size_t i = 0; i < x_.size(); ++i) {
        if (!std::isfinite(x_[i]) || !std::isfinite(y_[i]) || !std::isfinite(z_[i])) continue;
        pr[i] = proj.project(x_[i], y_[i], z_[i]);
        dmin = std::min(dmin, pr[i].depth);
        dmax = std::max(dmax, pr[i].depth);
        order.push_back(i);
    }
    // Ascending depth puts the farthest points first, so nearer markers are painted over them.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pr[a].depth < pr[b].depth; });
    // size_pt2 is an area, so its root is the side: 36 gives 6 pt. A negative area counts as zero,
    // since its root would be NaN.
    const double size_px = ctx.px(std::sqrt(std::max(0.0, props_.size_pt2)));
    QRectF ext;
    for (size_t i : order) {
        // Depths 2, 4 and 6 give 0, 0.5 and 1, and with depthshade and alpha 1 the opacities 0.3,
        // 0.65 and 1.0. When all depths are equal there is no range to divide by, and each point
        // counts as nearest.
        const double near = dmax > dmin ? (pr[i].depth - dmin) / (dmax - dmin) : 1.0;
        drawn_alphas_[i] = alpha() * (props_.depthshade ? kFarthestShade + (1.0 - kFarthestShade) * near : 1.0);
        const QPointF q = device_of(*ax, pr[i]);
        ext |= QRectF(q.x() - size_px, q.y() - size_px, 2 * size_px, 2 * size_px);
    }
    set_last_extent(ext);
    ctx.add_extent(ext);
    QPainter* p = ctx.painter();
    if (p == nullptr) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    for (size_t i : order) {
        const QColor c = with_alpha(color_, drawn_alphas_[i]);
        draw_marker(*p, props_.marker, device_of(*ax, pr[i]), size_px, c, c, ctx.px(kMarkerEdgePt));
    }
    p->restore();
}

void Scatter3D::draw_legend_handle(RenderContext& ctx, const QRectF& box) const {
    QPainter* p = ctx.painter();
    if (p == nullptr) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    const QColor c = with_alpha(color_, alpha());
    draw_marker(*p, props_.marker, box.center(), ctx.px(std::sqrt(props_.size_pt2)), c, c, ctx.px(kMarkerEdgePt));
    p->restore();
}

Text3D::Text3D(double x, double y, double z, std::string text, const TextProps& props)
    : x_(x), y_(y), z_(z), text_(std::move(text)), props_(props) {
    set_zorder(props.zorder);
    set_alpha(props.alpha);
    set_clip_on(false);
}

// Empty limits: a text does not widen the data range of the axes.
DataLimits3D Text3D::limits3d() const { return {}; }
double Text3D::depth(const Projection3D& projection) const { return projection.project(x_, y_, z_).depth; }

void Text3D::draw(RenderContext& ctx) {
    set_last_extent({});
    Axes3D* ax = axes3d();
    if (ax == nullptr || text_.empty() || !std::isfinite(x_) || !std::isfinite(y_) || !std::isfinite(z_)) return;
    const QPointF at = device_of(*ax, ax->projection().project(x_, y_, z_));
    const QRectF ext = draw_text_at(ctx, at, text_, props_).boundingRect();
    set_last_extent(ext);
    ctx.add_extent(ext);
}

std::shared_ptr<Line3D> plot3d(Axes3D& axes, std::vector<double> x, std::vector<double> y, std::vector<double> z,
                               const LineProps& props) {
    // An explicit colour leaves the cycle where it is, so the next uncoloured line still gets the
    // colour it would have had.
    const QColor color = props.color.empty() ? axes.next_cycle_color() : parse_color(props.color);
    return axes.add(std::make_shared<Line3D>(std::move(x), std::move(y), std::move(z), props, color));
}

std::shared_ptr<Scatter3D> scatter3d(Axes3D& axes, std::vector<double> x, std::vector<double> y,
                                     std::vector<double> z, const ScatterProps& props) {
    return axes.add(std::make_shared<Scatter3D>(std::move(x), std::move(y), std::move(z), props));
}

std::shared_ptr<Text3D> text3d(Axes3D& axes, double x, double y, double z, const std::string& text,
                               const TextProps& props) {
    return axes.add(std::make_shared<Text3D>(x, y, z, text, props));
}

}  // namespace velorim::figure
