#pragma once
// An arrow between two points in data or axes-fraction coordinates, in one of the styles
// "->", "<-", "<->", "-|>", "<|-|>", "]-", "]-[", "fancy", "simple", "wedge". The head grows with
// mutation_scale (points); both ends are pulled in by 2 points.
#include <QColor>
#include <QPainterPath>
#include <string>

#include "figure/artist.h"

namespace velorim::figure {

struct ArrowProps {
    std::string style = "-|>";
    double mutation_scale = 20.0;
    std::string color = "black";
    double linewidth_pt = 1.5;
    Coords coords = Coords::Data;
    double zorder = 3.0;
    double alpha = 1.0;
};

bool is_arrow_style(const std::string& style);

class ArrowPatch : public Artist {
public:
    ArrowPatch(double x1, double y1, double x2, double y2, const ArrowProps& props);

    void draw(RenderContext& ctx) override;
    bool contains(QPointF device_px, double dpi) const override;
    std::string kind() const override { return "arrow"; }

    void set_positions(double x1, double y1, double x2, double y2);
    double x1() const { return x1_; }
    double y1() const { return y1_; }
    double x2() const { return x2_; }
    double y2() const { return y2_; }
    ArrowProps& props() { return props_; }
    const ArrowProps& props() const { return props_; }
    // Stroked and filled outline of the last draw (device pixels).
    const QPainterPath& outline() const { return outline_; }

private:
    double x1_, y1_, x2_, y2_;
    ArrowProps props_;
    QPainterPath outline_;
};

}  // namespace velorim::figure
