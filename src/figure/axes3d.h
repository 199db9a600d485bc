#pragma once
// 3D axes: a box of data limits seen from an elevation and azimuth (degrees), drawn in the
// largest square of the axes' position. Behind the artists: the three panes on the far faces,
// their grid lines, and the x, y and z axes with ticks, tick labels and axis labels, all hidden
// at once by set_axis_off(true). Dragging rotates the view; reset_view() returns to the view last
// set with view_init().
#include <QColor>
#include <optional>
#include <string>
#include <vector>

#include "figure/artist.h"
#include "figure/projection3d.h"
#include "figure/square_axes.h"

namespace velorim::figure {

class Axes3D;

// Bounds of what 3D artists hold, for autoscale.
struct DataLimits3D {
    DataLimits xy;
    double zmin = std::numeric_limits<double>::infinity();
    double zmax = -std::numeric_limits<double>::infinity();
    void add(double x, double y, double z);
    void merge(const DataLimits3D& other);
    bool has_z() const { return zmin <= zmax; }
};

// The base of artists placed by 3D coordinates.
class Artist3D : public Artist {
public:
    virtual DataLimits3D limits3d() const = 0;
    // Mean depth along the line of sight (larger is nearer); orders artists of equal z-order.
    virtual double depth(const Projection3D& projection) const = 0;
    DataLimits data_limits() const override { return limits3d().xy; }
    Axes3D* axes3d() const;
};

struct Axis3DStyle {
    std::string label;
    QColor color = Qt::black;  // line, ticks and texts
    double label_size_pt = 10.0;
    double tick_label_size_pt = 10.0;
    bool visible = true;
    bool labels_visible = true;  // the tick numbers; ticks and the axis name stay
};

class Axes3D : public SquareAxes {
public:
    Axes3D(Figure& figure, Box position);

    std::string kind() const override { return "3d"; }

    // --- view ---
    void view_init(double elev, double azim);
    double elev() const { return view_.elev; }
    double azim() const { return view_.azim; }
    void set_view(double elev, double azim);  // without changing the home view
    void reset_view() override;
    // One drag step of the mouse, in device pixels (right and down positive).
    bool rotate_by_drag(double dx_px, double dy_px) override;
    void set_box_aspect3d(double ax, double ay, double az) { view_.box_aspect = {ax, ay, az}; }

    // --- limits ---
    void set_zlim(double lo, double hi);
    std::pair<double, double> zlim() const;
    Limits3D limits() const;
    void autoscale_view() override;
    DataLimits3D limits3d() const;

    // --- projection ---
    Projection3D projection() const;
    // Device pixels of a data point with the view and box of the last draw.
    QPointF project3d(double x, double y, double z) const;
    // Fractions of the axes box (0..1 each, origin lower left) of a data point with the current
    // view, or nothing when the axes has not been laid out yet.
    std::optional<QPointF> project_to_axes_fraction(double x, double y, double z) const;
    // Plain (x, y) data lie on the floor, z at the lower limit.
    QPointF project(double x, double y) const override;
    void project(std::span<const double> x, std::span<const double> y, std::vector<QPointF>& out) const override;
    // The point (x, y) of the floor (z at its lower limit) that the view of the last draw shows
    // at a device point; nothing when the floor is seen edge-on or the pointer looks past it.
    std::optional<QPointF> floor_point_at(QPointF device_px) const;

    // --- decorations ---
    Axis3DStyle& axis_style(int axis) { return axis_style_[axis]; }
    const Axis3DStyle& axis_style(int axis) const { return axis_style_[axis]; }
    void set_zlabel(const std::string& text, double size_pt = 10.0);
    bool panes_visible() const { return panes_visible_; }
    void set_panes_visible(bool on) { panes_visible_ = on; }
    // The ticks drawn on axis 0 (x), 1 (y) or 2 (z) at the last draw.
    const std::vector<double>& drawn_ticks(int axis) const { return drawn_ticks_[axis]; }

    void draw(RenderContext& ctx) override;

protected:
    void draw_decorations(RenderContext& ctx) override;

private:
    void draw_box_decorations(RenderContext& ctx, const Projection3D& proj);
    QPointF fraction_to_device(double fx, double fy) const;

    View3D view_;
    View3D home_;
    double zlo_ = 0.0, zhi_ = 1.0;
    bool z_auto_ = true;
    bool panes_visible_ = true;
    Axis3DStyle axis_style_[3];
    std::vector<double> drawn_ticks_[3];
    bool laid_out_ = false;
};

}  // namespace velorim::figure
