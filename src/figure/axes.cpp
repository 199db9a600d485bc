/*
 * Runs a 2D axes: it owns the artists and the legend, works out view limits, maps data to device
 * pixels and paints the whole in layers. Limits live in a view object that axes sharing a
 * dimension hold in common, together with a group list used to merge their data for autoscale.
 * draw() fixes the limits, then layout() sets the device box and the data transform, on which
 * ticks, grid, artists and decorations all depend. Projection and tick queries therefore reflect
 * the last layout. The legend is kept outside the artist list, painted last and picked first.
 */
#include "figure/axes.h"

#include <algorithm>
#include <cmath>

#include "figure/arrow_patch.h"
#include "figure/axis_limits.h"
#include "figure/axis_ticks.h"
#include "figure/colors.h"
#include "figure/errorbar.h"
#include "figure/figure.h"
#include "figure/fill_between.h"
#include "figure/legend.h"
#include "figure/power_label.h"
#include "figure/table.h"

namespace velorim::figure {

namespace {

// Also the order of the edges array in draw_decorations(), so the two must change together.
enum SpineIndex { kLeft = 0, kRight = 1, kBottom = 2, kTop = 3 };
constexpr double kLabelPadPt = 4.0;

}  // namespace

// Each axes starts alone, with its own views and with itself as the one member of both groups, so
// the limit code needs no special case for unshared axes.
Axes::Axes(Figure& figure, Box position)
    : figure_(&figure),
      position_(position),
      x_view_(std::make_shared<ViewInterval>()),
      y_view_(std::make_shared<ViewInterval>()),
      x_group_(std::make_shared<std::vector<Axes*>>(1, this)),
      y_group_(std::make_shared<std::vector<Axes*>>(1, this)) {}

// Artists can outlive the axes through pointers held elsewhere, so their back pointers are
// cleared. The groups can outlive it too, through the axes that share them, and must not keep a
// pointer to this one.
Axes::~Axes() {
    for (auto& a : artists_) a->axes_ = nullptr;
    if (legend_) legend_->axes_ = nullptr;
    for (auto* group : {x_group_.get(), y_group_.get()}) {
        group->erase(std::remove(group->begin(), group->end(), this), group->end());
    }
}

void Axes::attach(const std::shared_ptr<Artist>& artist) {
    if (!artist) return;
    // An artist belongs to one axes at a time. Adding it again, even to the same axes, moves it to
    // the end of the list with a new insertion number.
    if (artist->axes_ != nullptr) artist->remove();
    artist->axes_ = this;
    artist->order_ = next_order_++;
    artists_.push_back(artist);
    figure_->touch();
}

std::vector<Artist*> Axes::draw_order() const {
    std::vector<Artist*> order;
    order.reserve(artists_.size());
    for (const auto& a : artists_) order.push_back(a.get());
    // The stable sort keeps insertion order among equals: z-orders 2, 1, 2 draw as second, first,
    // third.
    std::stable_sort(order.begin(), order.end(),
                     [](const Artist* a, const Artist* b) { return a->zorder() < b->zorder(); });
    return order;
}

void Axes::remove_artist(Artist* artist) {
    if (artist == nullptr) return;
    // The legend is not in artists_, so a search there would miss it.
    if (legend_ && legend_.get() == artist) {
        remove_legend();
        return;
    }
    const auto it = std::find_if(artists_.begin(), artists_.end(),
                                 [&](const auto& a) { return a.get() == artist; });
    if (it == artists_.end()) return;
    // Holds the artist through the steps below; erasing could otherwise free it before its back
    // pointer is cleared and the legend has dropped it.
    const std::shared_ptr<Artist> keep = *it;
    artists_.erase(it);
    keep->axes_ = nullptr;
    if (legend_) legend_->forget(artist);
    figure_->touch();
}

// Empties the artists and the legend, restarts the colour cycle and returns both dimensions to
// autoscale. Since the views are shared, axes that share a dimension go back to autoscale as well.
// Labels, title, ticks and scales stay as they are.
void Axes::clear() {
    for (auto& a : artists_) a->axes_ = nullptr;
    artists_.clear();
    remove_legend();
    cycle_index_ = 0;
    x_view_->autoscale = true;
    y_view_->autoscale = true;
    figure_->touch();
}

QColor Axes::next_cycle_color() {
    const auto& cycle = default_cycle();
    // The index keeps counting and wraps by the cycle's length: with 10 colours, the eleventh call
    // returns the first again.
    return cycle[static_cast<std::size_t>(cycle_index_++) % cycle.size()];
}

std::shared_ptr<Line2D> Axes::plot(std::span<const double> x, std::span<const double> y,
                                   const LineProps& props) {
    const QColor c = props.color.empty() ? next_cycle_color() : parse_color(props.color);
    return add(std::make_shared<Line2D>(std::vector<double>(x.begin(), x.end()),
                                        std::vector<double>(y.begin(), y.end()), props, c));
}

std::shared_ptr<Line2D> Axes::axhline(double y, const LineProps& props) {
    const QColor c = props.color.empty() ? next_cycle_color() : parse_color(props.color);
    auto line = std::make_shared<AxhLine>(y, props, c);
    return add(std::static_pointer_cast<Line2D>(line));
}

std::shared_ptr<FillBetween> Axes::fill_between(std::span<const double> x,
                                                std::span<const double> y1,
                                                std::span<const double> y2,
                                                const FillProps& props) {
    const QColor c = props.color.empty() ? next_cycle_color() : parse_color(props.color);
    std::vector<double> lower(y2.begin(), y2.end());
    // Without a second curve the fill goes down to zero, with one baseline value for each x.
    if (lower.empty()) lower.assign(x.size(), 0.0);
    return add(std::make_shared<FillBetween>(std::vector<double>(x.begin(), x.end()),
                                             std::vector<double>(y1.begin(), y1.end()),
                                             std::move(lower), props, c));
}

std::shared_ptr<ErrorBar> Axes::errorbar(std::span<const double> x, std::span<const double> y,
                                         std::span<const double> yerr,
                                         const ErrorBarProps& props) {
    const QColor c = props.color.empty() ? next_cycle_color() : parse_color(props.color);
    return add(std::make_shared<ErrorBar>(std::vector<double>(x.begin(), x.end()),
                                          std::vector<double>(y.begin(), y.end()),
                                          std::vector<double>(yerr.begin(), yerr.end()), props, c));
}

std::shared_ptr<Text> Axes::text(double x, double y, const std::string& s, const TextProps& props) {
    return add(std::make_shared<Text>(x, y, s, props));
}

std::shared_ptr<ArrowPatch> Axes::arrow(double x1, double y1, double x2, double y2,
                                        const ArrowProps& props) {
    return add(std::make_shared<ArrowPatch>(x1, y1, x2, y2, props));
}

std::shared_ptr<Table> Axes::table(const std::vector<std::string>& col_labels,
                                   const std::vector<std::vector<std::string>>& cells,
                                   const TableProps& props) {
    return add(std::make_shared<Table>(col_labels, cells, props));
}

Legend& Axes::legend(const LegendOptions& options) {
    // Entries in the order the artists were added, as matplotlib lists them; not by z-order.
    std::vector<Artist*> handles;
    std::vector<std::string> texts;
    for (const auto& artist : artists_) {
        Artist* a = artist.get();
        // A label that starts with an underscore keeps an artist out of the automatic legend; the
        // overload with explicit handles applies no such filter.
        if (a->has_legend_handle() && !a->label().empty() && a->label()[0] != '_') {
            handles.push_back(a);
            texts.push_back(a->label());
        }
    }
    return legend(handles, texts, options);
}

Legend& Axes::legend(const std::vector<Artist*>& handles, const std::vector<std::string>& texts,
                     const LegendOptions& options) {
    // An axes has one legend at most. The old one is detached first, so a holder of it sees axes()
    // == nullptr.
    remove_legend();
    legend_ = std::make_shared<Legend>(handles, texts, options);
    legend_->axes_ = this;
    figure_->touch();
    return *legend_;
}

void Axes::remove_legend() {
    if (legend_) {
        legend_->axes_ = nullptr;
        legend_.reset();
        figure_->touch();
    }
}

// Fixes the range and ends autoscale for every axes that shares this x view. A NaN or infinite
// bound leaves the view unchanged, and nonsingular() has the last word on the pair that is stored.
void Axes::set_xlim(double lo, double hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) return;
    std::tie(lo, hi) = nonsingular(lo, hi);
    x_view_->lo = lo;
    x_view_->hi = hi;
    x_view_->autoscale = false;
    figure_->touch();
}

void Axes::set_ylim(double lo, double hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) return;
    std::tie(lo, hi) = nonsingular(lo, hi);
    y_view_->lo = lo;
    y_view_->hi = hi;
    y_view_->autoscale = false;
    figure_->touch();
}

void Axes::set_autoscale(bool x, bool y) {
    x_view_->autoscale = x;
    y_view_->autoscale = y;
    figure_->touch();
}

DataLimits Axes::data_limits() const {
    DataLimits lim;
    for (const auto& a : artists_) {
        // Hidden artists do not count, so hiding one can change an autoscaled range.
        if (a->visible()) lim.merge(a->data_limits());
    }
    return lim;
}

// Merges both dimensions of each member, though the caller reads just the one the group shares:
// members of an x group can have unrelated y ranges.
DataLimits Axes::shared_limits(bool x) const {
    DataLimits lim;
    for (const Axes* member : x ? *x_group_ : *y_group_) lim.merge(member->data_limits());
    return lim;
}

// Computed anew on each call from the data of the whole group, so artists added since the last
// draw count at once. Fixed bounds go through fixed_limits() along with the data and the scale, so
// the result need not be the stored pair.
std::pair<double, double> Axes::limits(bool x) const {
    const ViewInterval& view = x ? *x_view_ : *y_view_;
    const double margin = x ? margin_x_ : margin_y_;
    const DataLimits lim = shared_limits(x);
    const AxisData data = x ? AxisData{lim.xmin, lim.xmax, lim.xminpos, lim.sticky_x}
                            : AxisData{lim.ymin, lim.ymax, lim.yminpos, lim.sticky_y};
    if (!view.autoscale) return fixed_limits(view.lo, view.hi, data, margin, view.scale);
    return autoscaled_limits(data, margin, view.scale);
}

std::pair<double, double> Axes::xlim() const { return limits(true); }

std::pair<double, double> Axes::ylim() const { return limits(false); }

void Axes::set_xscale(Scale s) {
    x_view_->scale = s;
    figure_->touch();
}

void Axes::set_yscale(Scale s) {
    y_view_->scale = s;
    figure_->touch();
}

// Stores the computed range but leaves autoscale on, so the next draw computes it again. If
// autoscale is later switched off, the view stays at the range stored here.
void Axes::autoscale_view() {
    if (x_view_->autoscale) std::tie(x_view_->lo, x_view_->hi) = xlim();
    if (y_view_->autoscale) std::tie(y_view_->lo, y_view_->hi) = ylim();
}

void Axes::share_x_with(Axes& other) {
    // Covers sharing with itself too, where the steps below would remove and re-add the same
    // entry.
    if (other.x_group_ == x_group_) return;
    // Leaves the old group before joining the new one; otherwise the old members would go on
    // counting this axes' data in their limits. Adopting the other view drops the range, scale and
    // autoscale flag held so far.
    x_group_->erase(std::remove(x_group_->begin(), x_group_->end(), this), x_group_->end());
    x_group_ = other.x_group_;
    x_group_->push_back(this);
    x_view_ = other.x_view_;
}

void Axes::share_y_with(Axes& other) {
    if (other.y_group_ == y_group_) return;
    y_group_->erase(std::remove(y_group_->begin(), y_group_->end(), this), y_group_->end());
    y_group_ = other.y_group_;
    y_group_->push_back(this);
    y_view_ = other.y_view_;
}

void Axes::set_xlabel(const std::string& text, double size_pt) {
    x_style_.label = text;
    x_style_.label_font_pt = size_pt;
}

void Axes::set_ylabel(const std::string& text, double size_pt) {
    y_style_.label = text;
    y_style_.label_font_pt = size_pt;
}

void Axes::set_title(const std::string& text, double size_pt, double pad_pt, bool bold) {
    title_ = text;
    title_size_pt_ = size_pt;
    title_pad_pt_ = pad_pt;
    title_bold_ = bold;
}

namespace {
void set_fixed_ticks(AxisStyle& style, std::vector<double> ticks, std::vector<std::string> labels) {
    // An empty list hands the ticks back to automatic placement, and labels without ticks are
    // dropped with it.
    if (ticks.empty()) {
        style.fixed_ticks.reset();
        style.fixed_labels.reset();
        return;
    }
    style.fixed_ticks = std::move(ticks);
    if (labels.empty()) style.fixed_labels.reset();
    else style.fixed_labels = std::move(labels);
}
}  // namespace

void Axes::set_xticks(std::vector<double> ticks, std::vector<std::string> labels) {
    set_fixed_ticks(x_style_, std::move(ticks), std::move(labels));
}

void Axes::set_yticks(std::vector<double> ticks, std::vector<std::string> labels) {
    set_fixed_ticks(y_style_, std::move(ticks), std::move(labels));
}

Spine& Axes::spine(const std::string& which) {
    if (which == "left") return spines_[kLeft];
    if (which == "right") return spines_[kRight];
    if (which == "top") return spines_[kTop];
    // Any name other than the three above, misspelt ones included, yields the bottom spine.
    return spines_[kBottom];
}

// Lays a second axes over this one with a common x view and its own y axis on the right. The twin
// hides the x ticks, x labels and the three spines this axes already draws, and as a twin it
// paints no background, which would cover the artists beneath. The aspect is copied once, so the
// boxes match as long as neither is changed.
Axes& Axes::twinx() {
    Axes& twin = figure_->add_axes<Axes>(position_);
    twin.share_x_with(*this);
    twin.y_on_right_ = true;
    twin.is_twin_ = true;
    twin.x_style_.ticks_visible = false;
    twin.y_style_.scale_locked = true;
    twin.x_style_.labels_visible = false;
    twin.spines_[kLeft].visible = false;
    twin.spines_[kTop].visible = false;
    twin.spines_[kBottom].visible = false;
    twin.box_aspect_ = box_aspect_;
    return twin;
}

void Axes::layout(const RenderContext& ctx) {
    const Transform f2d = ctx.figure_to_device();
    // Figure y runs upwards, so the upper edge y1() gives the top corner in device pixels.
    QRectF box(f2d.map(position_.x0, position_.y1()), f2d.map(position_.x1(), position_.y0));
    box = box.normalized();
    if (box_aspect_ && *box_aspect_ > 0.0 && box.width() > 0.0 && box.height() > 0.0) {
        const double ratio = *box_aspect_;
        QSizeF s = box.size();
        // Shrinks one side to reach height / width = ratio and keeps the centre. With ratio 1, a
        // 400 by 200 box becomes 200 wide, and a 200 by 400 box becomes 200 high.
        if (s.height() / s.width() > ratio) s.setHeight(s.width() * ratio);
        else s.setWidth(s.height() / ratio);
        const QPointF c = box.center();
        box = QRectF(c.x() - 0.5 * s.width(), c.y() - 0.5 * s.height(), s.width(), s.height());
    }
    device_box_ = box;
    const auto [xlo, xhi] = xlim();
    const auto [ylo, yhi] = ylim();
    // The transform is linear in scaled values, so the limits go through the axis scale first;
    // device_to_data() undoes the two steps in reverse order.
    const double x0 = to_scaled(xscale(), xlo), x1 = to_scaled(xscale(), xhi);
    const double y0 = to_scaled(yscale(), ylo), y1 = to_scaled(yscale(), yhi);
    // The target starts at the bottom with a negative height, which sends the lower y limit to the
    // bottom edge and the upper one to the top.
    data_tf_ = Transform::between({x0, y0, x1 - x0, y1 - y0},
                                  {box.left(), box.bottom(), box.width(), -box.height()});
}

Transform Axes::data_transform() const { return data_tf_; }

QPointF Axes::project(double x, double y) const { return {device_x(x), device_y(y)}; }

void Axes::project(std::span<const double> x, std::span<const double> y,
                   std::vector<QPointF>& out) const {
    const std::size_t n = std::min(x.size(), y.size());
    out.resize(n);
    const double sx = data_tf_.sx(), tx = data_tf_.tx(), sy = data_tf_.sy(), ty = data_tf_.ty();
    // If either axis is not linear, each point takes the single-point path, which applies the
    // scales. With two linear axes the coefficients read above are enough.
    if (xscale() != Scale::Linear || yscale() != Scale::Linear) {
        for (std::size_t i = 0; i < n; ++i) out[i] = project(x[i], y[i]);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = QPointF(sx * x[i] + tx, sy * y[i] + ty);
}

std::optional<QPointF> Axes::device_to_data(QPointF p) const {
    // A zero factor means the transform has no inverse.
    if (data_tf_.sx() == 0.0 || data_tf_.sy() == 0.0) return std::nullopt;
    const QPointF scaled = data_tf_.inverted().map(p);
    return QPointF(from_scaled(xscale(), scaled.x()), from_scaled(yscale(), scaled.y()));
}

QPointF Axes::axes_fraction_to_device(double fx, double fy) const {
    return {device_box_.left() + fx * device_box_.width(),
            device_box_.bottom() - fy * device_box_.height()};
}

QPointF Axes::device_to_axes_fraction(QPointF p) const {
    // A box without size divides by 1 instead of 0. In a box with left edge 100 and width 200, x =
    // 150 gives 0.25.
    const double w = device_box_.width() > 0 ? device_box_.width() : 1.0;
    const double h = device_box_.height() > 0 ? device_box_.height() : 1.0;
    return {(p.x() - device_box_.left()) / w, (device_box_.bottom() - p.y()) / h};
}

// Uses the width of the device box, so the result holds for the last layout; the y version uses
// the height.
TickSet Axes::xticks(const RenderContext& ctx) const {
    const auto [lo, hi] = xlim();
    return major_ticks(x_style_, {lo, hi, device_box_.width(), true, xscale()}, ctx);
}

TickSet Axes::yticks(const RenderContext& ctx) const {
    const auto [lo, hi] = ylim();
    return major_ticks(y_style_, {lo, hi, device_box_.height(), false, yscale()}, ctx);
}

TickSet Axes::xminorticks(const RenderContext& ctx) const {
    const auto [lo, hi] = xlim();
    const AxisView view{lo, hi, device_box_.width(), true, xscale()};
    // The major ticks are worked out again from the same view and passed along, so both sets refer
    // to the same limits and scale.
    return minor_ticks(x_style_, view, ctx, major_ticks(x_style_, view, ctx));
}

TickSet Axes::yminorticks(const RenderContext& ctx) const {
    const auto [lo, hi] = ylim();
    const AxisView view{lo, hi, device_box_.height(), false, yscale()};
    return minor_ticks(y_style_, view, ctx, major_ticks(y_style_, view, ctx));
}

// The order is the stacking: background, grid, artists by z-order, then spines, ticks, labels and
// title, and the legend on top. Limits and layout must come first because the ticks need them.
// With the axis off, the artists, title and legend are still drawn.
void Axes::draw(RenderContext& ctx) {
    autoscale_view();
    layout(ctx);
    draw_background(ctx);
    const TickSet xt = xticks(ctx);
    const TickSet yt = yticks(ctx);
    if (!axis_off_) draw_grid(ctx, xt, yt);
    draw_artists(ctx);
    draw_decorations(ctx);
    if (legend_ && legend_->visible()) legend_->draw(ctx);
}

void Axes::draw_background(RenderContext& ctx) {
    if (is_twin_ || axis_off_ || ctx.painter() == nullptr) return;
    ctx.painter()->fillRect(device_box_, facecolor_);
}

void Axes::draw_artists(RenderContext& ctx) {
    for (Artist* a : draw_order()) {
        if (a->visible()) a->draw(ctx);
    }
}

void Axes::draw_grid(RenderContext& ctx, const TickSet& xt, const TickSet& yt) {
    QPainter* p = ctx.painter();
    if (!grid_.visible || p == nullptr) return;
    p->save();
    // Intersecting keeps any clip the caller has already set.
    p->setClipRect(device_box_, Qt::IntersectClip);
    QPen pen(with_alpha(grid_.color, grid_.alpha), ctx.px(grid_.linewidth_pt));
    pen.setCapStyle(Qt::FlatCap);
    // An empty pattern stands for a solid line, so the pen keeps its default.
    if (!dash_pattern(grid_.linestyle).isEmpty()) pen.setDashPattern(dash_pattern(grid_.linestyle));
    p->setPen(pen);
    p->setRenderHint(QPainter::Antialiasing, true);
    const QRectF b = device_box_;
    for (double v : xt.values) {
        const double x = device_x(v);
        p->drawLine(QPointF(x, b.top()), QPointF(x, b.bottom()));
    }
    for (double v : yt.values) {
        const double y = device_y(v);
        p->drawLine(QPointF(b.left(), y), QPointF(b.right(), y));
    }
    p->restore();
}

void Axes::draw_decorations(RenderContext& ctx) {
    if (!axis_off_) {
        QPainter* p = ctx.painter();
        const QRectF b = device_box_;
        const QLineF edges[4] = {{b.topLeft(), b.bottomLeft()}, {b.topRight(), b.bottomRight()},
                                 {b.bottomLeft(), b.bottomRight()}, {b.topLeft(), b.topRight()}};
        for (int i = 0; i < 4; ++i) {
            if (!spines_[i].visible) continue;
            const double w = ctx.px(spines_[i].width_pt);
            // An edge has no thickness, so it is widened by the pen width on each side: a left
            // edge at x = 100 with a 2 px pen covers 98 to 102. This happens before the painter
            // test, so a measuring pass counts the spines too.
            ctx.add_extent(QRectF(edges[i].p1(), edges[i].p2()).adjusted(-w, -w, w, w));
            if (p == nullptr) continue;
            QPen pen(spines_[i].color, w);
            // Square caps run past the end points and fill the corners where two spines meet.
            pen.setCapStyle(Qt::SquareCap);
            p->setPen(pen);
            p->drawLine(edges[i]);
        }
        draw_axis(ctx, xticks(ctx), xminorticks(ctx), true);
        draw_axis(ctx, yticks(ctx), yminorticks(ctx), false);
    }
    draw_title(ctx);
}

namespace {

// Inward and outward tick extents (pixels) for a direction.
std::pair<double, double> tick_reach(const AxisStyle& s, double len) {
    // A 6 px tick gives {6, 0} for "in", {3, 3} for "inout" and {0, 6} for any other direction.
    if (s.direction == "in") return {len, 0.0};
    if (s.direction == "inout") return {0.5 * len, 0.5 * len};
    return {0.0, len};
}

}  // namespace

// Draws one axis from the box edge outwards: ticks, tick labels, offset text, then the axis label.
// reach holds the farthest pixel used so far across the axis, and each step that takes room pushes
// it on, so the axis label clears the widest tick label. Working along and across the axis lets
// one body serve bottom, left and right.
void Axes::draw_axis(RenderContext& ctx, const TickSet& major, const TickSet& minor, bool horizontal) {
    QPainter* p = ctx.painter();
    const QRectF b = device_box_;
    const AxisStyle& s = horizontal ? x_style_ : y_style_;
    const bool right = !horizontal && y_on_right_;
    // Device coordinates along the axis and across it; `out` points away from the box.
    const double edge = horizontal ? b.bottom() : (right ? b.right() : b.left());
    // Device y grows downwards, so outwards is positive for the bottom and right sides and
    // negative for the left.
    const double out_dir = horizontal || right ? 1.0 : -1.0;
    auto at = [&](double along, double across) {
        return horizontal ? QPointF(along, across) : QPointF(across, along);
    };
    auto along_of = [&](double v) { return horizontal ? device_x(v) : device_y(v); };
    auto outer_reach = [&](const QRectF& r) {
        if (horizontal) return r.bottom();
        return right ? r.right() : r.left();
    };
    auto further = [&](double a, double c) { return out_dir > 0 ? std::max(a, c) : std::min(a, c); };
    auto draw_ticks = [&](const TickSet& ticks, double length_pt, double width_pt) {
        const auto [in, out] = tick_reach(s, ctx.px(length_pt));
        // The outward length is returned even when no tick is drawn; hidden ticks are discounted
        // where the labels are placed.
        if (!s.ticks_visible || p == nullptr || ticks.values.empty()) return out;
        QPen pen(s.tick_color, ctx.px(width_pt));
        pen.setCapStyle(Qt::FlatCap);
        p->setPen(pen);
        for (double v : ticks.values) {
            p->drawLine(at(along_of(v), edge - out_dir * in), at(along_of(v), edge + out_dir * out));
        }
        return out;
    };
    const double major_out = draw_ticks(major, s.major_length_pt, s.major_width_pt);
    const double minor_out = draw_ticks(minor, s.minor_length_pt, s.minor_width_pt);
    // Summed in the order each axis always summed them: the labels keep their pixel rows.
    const double tick_out = s.ticks_visible ? major_out : 0.0;
    // For a left axis at x = 100 with 5 px ticks and 5 px padding, labels end at 100 - (5 + 5) =
    // 90.
    const double start = horizontal ? edge + tick_out + ctx.px(s.pad_pt) : edge + out_dir * (tick_out + ctx.px(s.pad_pt));
    double reach = start;
    TextProps tp;
    tp.font.size_pt = s.label_size_pt;
    tp.ha = horizontal ? "center" : (right ? "left" : "right");
    tp.va = horizontal ? "top" : "center";
    tp.color = to_hex(s.label_color);
    // Unlabelled minor ticks take no room; an empty major label still holds its line.
    auto draw_labels = [&](const TickSet& ticks, double from, bool skip_empty) {
        // Stops at the shorter list, so ticks beyond the last label stay unlabelled.
        for (std::size_t i = 0; i < ticks.values.size() && i < ticks.labels.size(); ++i) {
            const std::string& label = ticks.labels[i];
            if (skip_empty && label.empty()) continue;
            const QPointF anchor = at(along_of(ticks.values[i]), from);
            const QPolygonF box = is_power_label(label) ? draw_power_label(ctx, anchor, label, tp)
                                                        : draw_text_at(ctx, anchor, label, tp);
            reach = further(reach, outer_reach(box.boundingRect()));
        }
    };
    if (s.labels_visible) {
        // Both label sets are drawn before the offset text, which changes the alignment in the tp
        // they share.
        draw_labels(major, start, false);
        draw_labels(minor, edge + out_dir * ((s.ticks_visible ? minor_out : 0.0) + ctx.px(s.minor_pad_pt)), true);
    }
    if (s.labels_visible && !major.values.empty() && !major.offset_text.empty()) {
        if (horizontal) {
            // Under the right end, below the tick labels.
            tp.ha = "right";
            const QRectF r = draw_text_at(ctx, QPointF(b.right(), reach), major.offset_text, tp).boundingRect();
            // The x offset text takes a row of its own, so the axis label moves below it. The y
            // offset text sits above the box and leaves reach as it was.
            reach = further(reach, outer_reach(r));
        } else {
            // Above the top end, over the box.
            tp.ha = right ? "right" : "left";
            tp.va = "bottom";
            draw_text_at(ctx, QPointF(edge, b.top() - ctx.px(2.0)), major.offset_text, tp);
        }
    }
    if (!s.label.empty()) {
        TextProps lp;
        lp.font.size_pt = s.label_font_pt;
        lp.ha = "center";
        lp.va = right || horizontal ? "top" : "bottom";  // a y label reads upwards on both sides
        if (!horizontal) {
            lp.rotation_deg = 90.0;
            lp.rotation_mode = "anchor";
        }
        lp.color = to_hex(s.axis_label_color);
        // The axis label is centred on the box, not on the ticks, and starts kLabelPadPt beyond
        // whatever reached farthest out.
        const double middle = horizontal ? b.center().x() : b.center().y();
        draw_text_at(ctx, at(middle, reach + out_dir * ctx.px(kLabelPadPt)), s.label, lp);
    }
}

void Axes::draw_title(RenderContext& ctx) {
    if (title_.empty()) return;
    TextProps tp;
    tp.font.size_pt = title_size_pt_;
    tp.font.bold = title_bold_;
    tp.color = to_hex(title_color_);
    tp.ha = "center";
    tp.va = "bottom";
    // Anchored by its bottom edge, so a taller title grows upwards, away from the box.
    draw_text_at(ctx, QPointF(device_box_.center().x(), device_box_.top() - ctx.px(title_pad_pt_)),
                 title_, tp);
}

// Walks the draw order backwards, so of several overlapping artists the one painted last wins.
// Hidden or unpickable artists are passed over and let the one beneath be found. The result is a
// plain pointer without ownership, and nullptr when nothing is hit.
Artist* Axes::pick(QPointF device_px, double dpi) const {
    if (legend_ && legend_->visible() && legend_->pickable() && legend_->contains(device_px, dpi)) {
        return legend_.get();
    }
    const std::vector<Artist*> order = draw_order();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Artist* a = *it;
        if (a->visible() && a->pickable() && a->contains(device_px, dpi)) return a;
    }
    return nullptr;
}

}  // namespace velorim::figure
