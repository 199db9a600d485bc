#pragma once
// Vertical (and optionally horizontal) error bars with caps around markers; with linestyle ""
// only the markers and bars are drawn.
#include <QColor>
#include <string>
#include <vector>

#include "figure/artist.h"

namespace velorim::figure {

struct ErrorBarProps {
    std::string color;  // empty: the axes' next cycle colour
    std::string marker = "o";
    double markersize_pt = 6.0;
    std::string linestyle = "";  // connecting line between the points
    double linewidth_pt = 1.5;
    double elinewidth_pt = 1.5;
    double capsize_pt = 3.0;
    std::vector<double> xerr;  // optional, same length as x
    std::string label;
    double alpha = 1.0;
    double zorder = 2.0;
};

class ErrorBar : public Artist {
public:
    ErrorBar(std::vector<double> x, std::vector<double> y, std::vector<double> yerr,
             const ErrorBarProps& props, QColor color);

    void draw(RenderContext& ctx) override;
    DataLimits data_limits() const override;
    bool contains(QPointF device_px, double dpi) const override;
    bool has_legend_handle() const override { return true; }
    void draw_legend_handle(RenderContext& ctx, const QRectF& box) const override;
    std::string kind() const override { return "errorbar"; }
    QColor color() const { return color_; }
    const std::vector<double>& xdata() const { return x_; }
    const std::vector<double>& ydata() const { return y_; }
    const std::vector<double>& yerr() const { return yerr_; }
    const ErrorBarProps& props() const { return props_; }

private:
    std::vector<double> x_, y_, yerr_;
    ErrorBarProps props_;
    QColor color_;
    std::vector<QPointF> points_;
};

}  // namespace velorim::figure
