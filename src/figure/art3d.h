/*
 * Declares artists for 3D axes that hold their own copy of the data and project it again at each
 * draw. Each one reports limits3d() for the data range and depth() for its distance under a given
 * projection, and paints through draw(). Lines and scatters offer a legend handle; texts do not.
 * The functions at the end build an artist, add it to the axes and return it as a shared pointer.
 */
#pragma once
// Lines, markers, scatter points and texts placed by 3D coordinates.
#include <string>
#include <vector>

#include "figure/axes3d.h"
#include "figure/line2d.h"
#include "figure/text.h"

namespace velorim::figure {

// A 3D polyline with the line styles and markers of plain lines; its label joins the legend.
class Line3D : public Artist3D {
public:
    // Throws on an unknown line style or marker. Vectors of different lengths are accepted and cut
    // to the shortest.
    Line3D(std::vector<double> x, std::vector<double> y, std::vector<double> z, const LineProps& props, QColor color);

    void draw(RenderContext& ctx) override;
    DataLimits3D limits3d() const override;
    double depth(const Projection3D& projection) const override;
    bool has_legend_handle() const override { return true; }
    void draw_legend_handle(RenderContext& ctx, const QRectF& box) const override;
    std::string kind() const override { return "line3d"; }
    QColor color() const { return color_; }
    const std::vector<double>& xdata() const { return x_; }
    const std::vector<double>& ydata() const { return y_; }
    const std::vector<double>& zdata() const { return z_; }
    const LineProps& props() const { return props_; }

private:
    // Equal in length once constructed. Non-finite values are kept, and draw() breaks the line at
    // them.
    std::vector<double> x_, y_, z_;
    LineProps props_;
    QColor color_;
};

struct ScatterProps {
    std::string color = "#1f77b4";
    double size_pt2 = 36.0;   // marker area
    // Must be a known, non-empty marker, or the Scatter3D constructor throws.
    std::string marker = "o";
    double alpha = 1.0;
    bool depthshade = true;   // farther markers paler
    double zorder = 2.0;
    std::string label;
};

// Markers of one colour and size, painted from far to near, whose opacity can fall with distance.
class Scatter3D : public Artist3D {
public:
    Scatter3D(std::vector<double> x, std::vector<double> y, std::vector<double> z, const ScatterProps& props);

    void draw(RenderContext& ctx) override;
    DataLimits3D limits3d() const override;
    double depth(const Projection3D& projection) const override;
    bool has_legend_handle() const override { return true; }
    void draw_legend_handle(RenderContext& ctx, const QRectF& box) const override;
    std::string kind() const override { return "scatter3d"; }
    const std::vector<double>& xdata() const { return x_; }
    const std::vector<double>& ydata() const { return y_; }
    const std::vector<double>& zdata() const { return z_; }
    QColor color() const { return color_; }
    // Opacity each point got at the last draw, in data order.
    const std::vector<double>& drawn_alphas() const { return drawn_alphas_; }

private:
    std::vector<double> x_, y_, z_;
    ScatterProps props_;
    QColor color_;
    // Empty until the first draw(), which resets it to one entry per point; points that were not
    // drawn hold 0.
    std::vector<double> drawn_alphas_;
};

// A single string anchored at a 3D point; it contributes no limits, so it can lie outside the data
// range.
class Text3D : public Artist3D {
public:
    Text3D(double x, double y, double z, std::string text, const TextProps& props);

    void draw(RenderContext& ctx) override;
    DataLimits3D limits3d() const override;
    double depth(const Projection3D& projection) const override;
    std::string kind() const override { return "text3d"; }
    const std::string& text() const { return text_; }
    double x() const { return x_; }
    double y() const { return y_; }
    double z() const { return z_; }
    const TextProps& props() const { return props_; }

private:
    double x_, y_, z_;
    std::string text_;
    TextProps props_;
};

// An empty props.color takes the next colour of the axes' cycle.
std::shared_ptr<Line3D> plot3d(Axes3D& axes, std::vector<double> x, std::vector<double> y, std::vector<double> z,
                               const LineProps& props = {});
std::shared_ptr<Scatter3D> scatter3d(Axes3D& axes, std::vector<double> x, std::vector<double> y,
                                     std::vector<double> z, const ScatterProps& props = {});
std::shared_ptr<Text3D> text3d(Axes3D& axes, double x, double y, double z, const std::string& text,
                               const TextProps& props = {});

}  // namespace velorim::figure
