#pragma once
// The band between two curves over the same x (or between a curve and zero). A NaN in either
// curve breaks the band into separate pieces.
#include <QColor>
#include <string>
#include <vector>

#include "figure/artist.h"

namespace velorim::figure {

struct FillProps {
    std::string color;  // empty: the axes' next cycle colour
    std::string edgecolor = "none";
    double linewidth_pt = 0.0;
    double alpha = 1.0;
    std::string label;
    double zorder = 1.0;
};

class FillBetween : public Artist {
public:
    FillBetween(std::vector<double> x, std::vector<double> y1, std::vector<double> y2,
                const FillProps& props, QColor face);

    void draw(RenderContext& ctx) override;
    DataLimits data_limits() const override;
    bool contains(QPointF device_px, double dpi) const override;
    bool has_legend_handle() const override { return true; }
    void draw_legend_handle(RenderContext& ctx, const QRectF& box) const override;
    std::string kind() const override { return "fill"; }
    QColor facecolor() const { return face_; }
    const std::vector<double>& xdata() const { return x_; }
    const std::vector<double>& y_lower() const { return y1_; }
    const std::vector<double>& y_upper() const { return y2_; }

private:
    std::vector<double> x_, y1_, y2_;
    QColor face_;
    QColor edge_;
    double linewidth_pt_;
    std::vector<QPolygonF> polygons_;
};

}  // namespace velorim::figure
