#pragma once
// A plain 2D axes: a box in figure fractions holding artists (drawn by z-order, then insertion),
// view limits with autoscale, two axes of ticks, four spines, title, labels, grid and a legend.
// To make another projection (polar, 3D): derive from Axes, override kind(), project() and
// device_to_data(), and draw_decorations() (frame, ticks, grid) — draw() calls, in order,
// draw_background(), the artists, draw_decorations(), the legend. Limits of further axes
// (r, z) belong to the subclass. Figure::add_axes<YourAxes>(box, ...) creates it.
#include <QColor>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "figure/artist.h"
#include "figure/line2d.h"
#include "figure/scale.h"
#include "figure/text.h"
#include "figure/ticks.h"
#include "figure/transform.h"

namespace velorim::figure {

class Figure;
class Legend;
struct LegendOptions;
class FillBetween;
struct FillProps;
class ErrorBar;
struct ErrorBarProps;
class ArrowPatch;
struct ArrowProps;
class Table;
struct TableProps;

// View interval and scale of one axis; shared between axes that share x or y.
struct ViewInterval {
    double lo = 0.0;
    double hi = 1.0;
    bool autoscale = true;
    Scale scale = Scale::Linear;
};

// How one axis (x or y) draws its ticks and labels.
struct AxisStyle {
    std::string direction = "out";  // "out", "in", "inout"
    QColor tick_color = Qt::black;
    QColor label_color = Qt::black;
    double label_size_pt = 10.0;
    double major_length_pt = 3.5;
    double major_width_pt = 0.8;
    double minor_length_pt = 2.0;
    double minor_width_pt = 0.6;
    double pad_pt = 3.5;
    double minor_pad_pt = 3.4;
    // Unset: minor ticks on a log axis only, as matplotlib draws them.
    std::optional<bool> minor_visible;
    // Figure-wide scale changes (the toolbar's log toggles) leave this axis linear: it holds a
    // signed quantity such as residuals or a derivative.
    bool scale_locked = false;
    bool ticks_visible = true;
    bool labels_visible = true;
    std::string label;  // axis label
    double label_font_pt = 10.0;
    QColor axis_label_color = Qt::black;
    std::optional<std::vector<double>> fixed_ticks;
    std::optional<std::vector<std::string>> fixed_labels;
};

struct Spine {
    bool visible = true;
    QColor color = Qt::black;
    double width_pt = 0.8;
};

struct GridStyle {
    bool visible = false;
    QColor color = QColor(0xb0, 0xb0, 0xb0);
    std::string linestyle = "-";
    double linewidth_pt = 0.8;
    double alpha = 1.0;
};

class Axes : public std::enable_shared_from_this<Axes> {
public:
    Axes(Figure& figure, Box position);
    Axes(const Axes&) = delete;
    Axes& operator=(const Axes&) = delete;
    virtual ~Axes();

    virtual std::string kind() const { return "2d"; }
    Figure& figure() const { return *figure_; }

    // --- artists ---
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> artist) {
        attach(artist);
        return artist;
    }
    const std::vector<std::shared_ptr<Artist>>& artists() const { return artists_; }
    // The artists of one kind, in insertion order (e.g. artists_of<Line2D>()).
    template <class T>
    std::vector<T*> artists_of() const {
        std::vector<T*> out;
        for (const auto& a : artists_) {
            if (auto* t = dynamic_cast<T*>(a.get())) out.push_back(t);
        }
        return out;
    }
    // Artists sorted by z-order, equal z-orders in insertion order.
    std::vector<Artist*> draw_order() const;
    void remove_artist(Artist* artist);
    // Detaches and drops every artist and the legend (limits return to autoscale).
    void clear();
    QColor next_cycle_color();

    std::shared_ptr<Line2D> plot(std::span<const double> x, std::span<const double> y,
                                 const LineProps& props = {});
    std::shared_ptr<Line2D> axhline(double y, const LineProps& props = {});
    std::shared_ptr<FillBetween> fill_between(std::span<const double> x,
                                              std::span<const double> y1,
                                              std::span<const double> y2,
                                              const FillProps& props);
    std::shared_ptr<ErrorBar> errorbar(std::span<const double> x, std::span<const double> y,
                                       std::span<const double> yerr, const ErrorBarProps& props);
    std::shared_ptr<Text> text(double x, double y, const std::string& text,
                               const TextProps& props = {});
    std::shared_ptr<ArrowPatch> arrow(double x1, double y1, double x2, double y2,
                                      const ArrowProps& props);
    std::shared_ptr<Table> table(const std::vector<std::string>& col_labels,
                                 const std::vector<std::vector<std::string>>& cells,
                                 const TableProps& props);

    // --- legend: one per axes, a new one replaces the old ---
    // Entries from the labelled artists in draw order.
    Legend& legend(const LegendOptions& options);
    Legend& legend(const std::vector<Artist*>& handles, const std::vector<std::string>& texts,
                   const LegendOptions& options);
    Legend* get_legend() const { return legend_.get(); }
    void remove_legend();

    // --- limits ---
    void set_xlim(double lo, double hi);
    void set_ylim(double lo, double hi);
    std::pair<double, double> xlim() const;
    std::pair<double, double> ylim() const;
    void set_autoscale(bool x, bool y);
    void set_margins(double x, double y) { margin_x_ = x; margin_y_ = y; }
    // Recomputes autoscaled limits from the artists (runs before every draw).
    virtual void autoscale_view();
    virtual DataLimits data_limits() const;
    void share_x_with(Axes& other);
    void share_y_with(Axes& other);
    // A log axis drops non-positive values from its autoscaled limits (the data stays, drawn
    // broken there) and replaces a non-positive fixed limit by the smallest positive value.
    void set_xscale(Scale s);
    void set_yscale(Scale s);
    Scale xscale() const { return x_view_->scale; }
    Scale yscale() const { return y_view_->scale; }

    // --- decorations ---
    AxisStyle& xaxis() { return x_style_; }
    AxisStyle& yaxis() { return y_style_; }
    const AxisStyle& xaxis() const { return x_style_; }
    const AxisStyle& yaxis() const { return y_style_; }
    void set_xlabel(const std::string& text, double size_pt = 10.0);
    void set_ylabel(const std::string& text, double size_pt = 10.0);
    void set_title(const std::string& text, double size_pt = 12.0, double pad_pt = 6.0, bool bold = false);
    // Fixed tick positions; empty labels: formatted like automatic ticks. Empty positions: automatic.
    void set_xticks(std::vector<double> ticks, std::vector<std::string> labels = {});
    void set_yticks(std::vector<double> ticks, std::vector<std::string> labels = {});
    const std::string& title() const { return title_; }
    double title_size_pt() const { return title_size_pt_; }
    double title_pad_pt() const { return title_pad_pt_; }
    bool title_bold() const { return title_bold_; }
    void set_title_color(const QColor& color) { title_color_ = color; }
    const QColor& title_color() const { return title_color_; }
    // "left", "right", "bottom", "top".
    Spine& spine(const std::string& which);
    GridStyle& grid() { return grid_; }
    void set_facecolor(QColor c) { facecolor_ = c; }
    QColor facecolor() const { return facecolor_; }
    void set_axis_off(bool off) { axis_off_ = off; }
    bool axis_off() const { return axis_off_; }
    // Height / width of the drawn box; the box shrinks around its centre to keep it.
    void set_box_aspect(std::optional<double> ratio) { box_aspect_ = ratio; }
    std::optional<double> box_aspect() const { return box_aspect_; }
    // The y axis draws on the right (twin axes).
    void set_y_on_right(bool right) { y_on_right_ = right; }
    bool y_on_right() const { return y_on_right_; }
    // A twin sharing x with its own y on the right, drawn over this one.
    Axes& twinx();

    // --- geometry ---
    Box position() const { return position_; }
    void set_position(Box b) { position_ = b; }
    // Device box as of the last draw (y down).
    QRectF device_box() const { return device_box_; }
    // Lays out the device box for a device of the given size; called by draw().
    virtual void layout(const RenderContext& ctx);
    // Data -> device pixels of the last layout.
    virtual QPointF project(double x, double y) const;
    virtual void project(std::span<const double> x, std::span<const double> y,
                         std::vector<QPointF>& out) const;
    virtual std::optional<QPointF> device_to_data(QPointF device_px) const;
    QPointF axes_fraction_to_device(double fx, double fy) const;
    QPointF device_to_axes_fraction(QPointF device_px) const;
    // Affine map of the last layout from scaled data (the logarithm on a log axis) to device.
    Transform data_transform() const;
    // The tick locator's choice for the current view (what draw() shows); minor ones are empty
    // when they are off.
    TickSet xticks(const RenderContext& ctx) const;
    TickSet yticks(const RenderContext& ctx) const;
    TickSet xminorticks(const RenderContext& ctx) const;
    TickSet yminorticks(const RenderContext& ctx) const;

    virtual void draw(RenderContext& ctx);
    // A drag of (dx, dy) device pixels with the left button; an axes that turns its view (3D)
    // handles it and returns true. Plain axes leave dragging to the toolbar's pan and zoom.
    virtual bool rotate_by_drag(double dx_px, double dy_px) { return false; }
    // Returns a turned view to the one set by the program (the toolbar's home); plain axes have none.
    virtual void reset_view() {}
    // Artist at the device point: topmost pickable one within its tolerance (legend first).
    Artist* pick(QPointF device_px, double dpi) const;

protected:
    virtual void draw_background(RenderContext& ctx);
    virtual void draw_decorations(RenderContext& ctx);
    void draw_artists(RenderContext& ctx);
    void draw_grid(RenderContext& ctx, const TickSet& xt, const TickSet& yt);
    // Ticks, tick labels and the axis label of the x axis (horizontal) or the y axis.
    void draw_axis(RenderContext& ctx, const TickSet& major, const TickSet& minor, bool horizontal);
    void draw_title(RenderContext& ctx);
    ViewInterval& xview() { return *x_view_; }
    ViewInterval& yview() { return *y_view_; }
    const ViewInterval& xview() const { return *x_view_; }
    const ViewInterval& yview() const { return *y_view_; }

private:
    void attach(const std::shared_ptr<Artist>& artist);
    DataLimits shared_limits(bool x) const;
    std::pair<double, double> limits(bool x) const;
    double device_x(double v) const { return data_tf_.map_x(to_scaled(x_view_->scale, v)); }
    double device_y(double v) const { return data_tf_.map_y(to_scaled(y_view_->scale, v)); }

    Figure* figure_;
    Box position_;
    QRectF device_box_;
    Transform data_tf_;
    std::vector<std::shared_ptr<Artist>> artists_;
    std::shared_ptr<Legend> legend_;
    std::uint64_t next_order_ = 0;
    int cycle_index_ = 0;
    std::shared_ptr<ViewInterval> x_view_;
    std::shared_ptr<ViewInterval> y_view_;
    std::shared_ptr<std::vector<Axes*>> x_group_;
    std::shared_ptr<std::vector<Axes*>> y_group_;
    double margin_x_ = 0.05;
    double margin_y_ = 0.05;
    AxisStyle x_style_;
    AxisStyle y_style_;
    Spine spines_[4];
    GridStyle grid_;
    QColor facecolor_ = Qt::white;
    std::string title_;
    double title_size_pt_ = 12.0;
    double title_pad_pt_ = 6.0;
    bool title_bold_ = false;
    QColor title_color_ = Qt::black;
    bool axis_off_ = false;
    bool y_on_right_ = false;
    bool is_twin_ = false;
    std::optional<double> box_aspect_;
};

}  // namespace velorim::figure
