#pragma once
// Polar axes: x is the angle in radians (0 east, counter-clockwise), y the radius. The frame is
// the outer circle; angular grid lines every 45° labelled in degrees, radial ticks along 22.5°.
// The radius autoscales from 0 to the data maximum plus 5 % of the data span.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "figure/square_axes.h"

namespace velorim::figure {

class PolarAxes : public SquareAxes {
public:
    PolarAxes(Figure& figure, Box position);

    std::string kind() const override { return "polar"; }
    void set_rlim(double lo, double hi) {
        r_auto_ = false;
        set_ylim(lo, hi);
    }
    std::pair<double, double> rlim() const { return ylim(); }
    void autoscale_view() override;
    QPointF project(double theta, double r) const override;
    void project(std::span<const double> theta, std::span<const double> r, std::vector<QPointF>& out) const override;
    std::optional<QPointF> device_to_data(QPointF device_px) const override;
    void draw(RenderContext& ctx) override;

    // Angles of the angular grid (radians) with their labels, and the radial ticks shown.
    static std::vector<double> theta_ticks();
    static std::vector<std::string> theta_labels();
    TickSet rticks(const RenderContext& ctx) const;

protected:
    void draw_background(RenderContext& ctx) override;
    void draw_decorations(RenderContext& ctx) override;

private:
    void draw_polar_grid(RenderContext& ctx, const TickSet& rt);
    double radius_fraction(double r) const;

    bool r_auto_ = true;
};

}  // namespace velorim::figure
