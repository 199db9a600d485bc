#pragma once
// Arrow fields: one arrow per point, pivoting on its middle by default. Every arrow's length is
// its vector's magnitude over the mean magnitude times one common length chosen from the number
// of arrows and the axes width, so equal vectors give equal arrows and a zero vector none.
#include <QPolygonF>
#include <string>
#include <vector>

#include "figure/artist.h"
#include "figure/scalar_mappable.h"

namespace velorim::figure {

class Axes;

struct QuiverProps {
    std::string cmap = "viridis";
    SharedNormalize norm;
    std::string color = "black";  // used when no value array is given
    std::string pivot = "middle";  // "tail", "middle", "tip"
    double alpha = 1.0;
    double zorder = 2.0;
    std::string label;
};

class Quiver : public Artist, public ScalarMappable {
public:
    // values (one per arrow) colour the arrows through the map; empty means one colour.
    Quiver(std::vector<double> x, std::vector<double> y, std::vector<double> u, std::vector<double> v,
           std::vector<double> values, const QuiverProps& props);

    void draw(RenderContext& ctx) override;
    DataLimits data_limits() const override;
    bool has_legend_handle() const override { return true; }
    void draw_legend_handle(RenderContext& ctx, const QRectF& box) const override;
    std::string kind() const override { return "quiver"; }

    size_t size() const { return x_.size(); }
    const std::vector<double>& xdata() const { return x_; }
    const std::vector<double>& ydata() const { return y_; }
    const std::vector<double>& udata() const { return u_; }
    const std::vector<double>& vdata() const { return v_; }
    // The colour array, one value per arrow; empty when every arrow has the one colour.
    const std::vector<double>& values() const { return values_; }
    const QColor& color() const { return color_; }
    const std::string& pivot() const { return pivot_; }
    QColor arrow_color(size_t i) const;
    // Device length and outline of each arrow as last drawn (empty outline: zero length).
    const std::vector<double>& drawn_lengths() const { return lengths_; }
    const std::vector<QPolygonF>& drawn_outlines() const { return outlines_; }

private:
    std::vector<double> x_, y_, u_, v_, values_;
    QColor color_;
    std::string pivot_;
    std::vector<double> lengths_;
    std::vector<QPolygonF> outlines_;
};

std::shared_ptr<Quiver> quiver(Axes& axes, std::vector<double> x, std::vector<double> y, std::vector<double> u,
                               std::vector<double> v, std::vector<double> values = {}, const QuiverProps& props = {});

// The outline of an arrow from `from` along the unit direction `dir`, `length` long, with a shaft
// `width` wide and a head 3 widths wide and 5 long (shrunk with very short arrows).
QPolygonF arrow_outline(QPointF from, QPointF dir, double length, double width);

}  // namespace velorim::figure
