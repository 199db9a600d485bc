#pragma once
// A polyline with optional markers. NaN or infinite points split it into separate runs. Very
// long runs are thinned per device pixel column (min/max kept) before stroking, which keeps the
// look and makes a million points cheap.
#include <QColor>
#include <span>
#include <string>
#include <vector>

#include "figure/artist.h"

namespace velorim::figure {

struct LineProps {
    std::string color;           // empty: the axes' next cycle colour
    double linewidth_pt = 1.5;
    std::string linestyle = "-"; // "-", "--", ":", "-.", "" (none)
    std::string marker;          // "", "o", "s", "^", "v", ">", "<", "D", "+", "x", "*", "."
    double markersize_pt = 6.0;
    std::string markerfacecolor; // empty: the line colour
    int markevery = 1;           // every n-th point carries a marker
    std::string label;
    double alpha = 1.0;
    double zorder = 2.0;
};

class Line2D : public Artist {
public:
    Line2D(std::vector<double> x, std::vector<double> y, const LineProps& props, QColor color);

    void draw(RenderContext& ctx) override;
    DataLimits data_limits() const override;
    bool contains(QPointF device_px, double dpi) const override;
    bool has_legend_handle() const override { return true; }
    void draw_legend_handle(RenderContext& ctx, const QRectF& box) const override;
    std::string kind() const override { return "line"; }

    const std::vector<double>& xdata() const { return x_; }
    const std::vector<double>& ydata() const { return y_; }
    void set_data(std::vector<double> x, std::vector<double> y);
    void set_ydata(std::vector<double> y);
    QColor color() const { return color_; }
    void set_color(QColor c) { color_ = c; }
    double linewidth_pt() const { return linewidth_pt_; }
    void set_linewidth_pt(double w) { linewidth_pt_ = w; }
    const std::string& linestyle() const { return linestyle_; }
    void set_linestyle(const std::string& style);
    const std::string& marker() const { return marker_; }
    void set_marker(const std::string& marker);
    double markersize_pt() const { return markersize_pt_; }
    void set_markersize_pt(double s) { markersize_pt_ = s; }
    int markevery() const { return markevery_; }
    void set_markevery(int n) { markevery_ = n < 1 ? 1 : n; }
    void set_markerfacecolor(QColor c) { marker_face_ = c; }
    // Device polylines and marker centres of the last draw.
    const std::vector<std::vector<QPointF>>& device_runs() const { return runs_; }
    const std::vector<QPointF>& device_markers() const { return marker_points_; }

private:
    std::vector<double> x_;
    std::vector<double> y_;
    QColor color_;
    QColor marker_face_;
    double linewidth_pt_;
    std::string linestyle_;
    std::string marker_;
    double markersize_pt_;
    int markevery_;
    mutable DataLimits limits_;
    mutable bool limits_valid_ = false;
    // Device geometry of the last draw, for hit tests.
    std::vector<std::vector<QPointF>> runs_;
    std::vector<QPointF> marker_points_;
};

// A horizontal line across the whole width of the axes at a data y.
class AxhLine : public Line2D {
public:
    AxhLine(double y, const LineProps& props, QColor color);
    void draw(RenderContext& ctx) override;
    DataLimits data_limits() const override;
    double y() const { return y_; }

private:
    double y_;
};

// Draws one marker shape centred at p (size in pixels); shared by legends and error bars.
void draw_marker(QPainter& painter, const std::string& marker, QPointF p, double size_px,
                 const QColor& edge, const QColor& face, double edge_width_px);
bool is_known_marker(const std::string& marker);
bool is_known_linestyle(const std::string& style);
// Pen dash pattern (in pen widths) for a line style; empty for solid.
QVector<qreal> dash_pattern(const std::string& style);

}  // namespace velorim::figure
