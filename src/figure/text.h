#pragma once
// Text in data, axes-fraction or figure-fraction coordinates, with alignment, rotation, line
// spacing and an optional square or rounded box behind it.
#include <QColor>
#include <string>

#include "figure/artist.h"

namespace velorim::figure {

struct BoxProps {
    std::string style = "round";  // "round" or "square"
    double pad = 0.3;             // in units of the font size
    std::string facecolor = "white";
    std::string edgecolor = "black";
    double linewidth_pt = 1.0;
    double alpha = 1.0;
};

struct TextProps {
    FontSpec font;
    std::string color = "black";
    std::string ha = "left";      // "left", "center", "right"
    std::string va = "baseline";  // "top", "center", "bottom", "baseline"
    double rotation_deg = 0.0;
    // "default": rotate, then align the rotated bounding box; "anchor": align, then rotate
    // about the anchor point.
    std::string rotation_mode = "default";
    double linespacing = 1.2;
    Coords coords = Coords::Data;
    double zorder = 3.0;
    double alpha = 1.0;
    bool has_box = false;
    BoxProps box;
};

class Text : public Artist {
public:
    Text(double x, double y, std::string text, const TextProps& props);

    void draw(RenderContext& ctx) override;
    bool contains(QPointF device_px, double dpi) const override;
    std::string kind() const override { return "text"; }

    const std::string& text() const { return text_; }
    void set_text(std::string t) { text_ = std::move(t); }
    double x() const { return x_; }
    double y() const { return y_; }
    void set_position(double x, double y) { x_ = x; y_ = y; }
    TextProps& props() { return props_; }
    const TextProps& props() const { return props_; }
    // Device polygon of the text (with its box) as last drawn.
    const QPolygonF& outline() const { return outline_; }

private:
    double x_;
    double y_;
    std::string text_;
    TextProps props_;
    QPolygonF outline_;
};

// Draws `text` anchored at the device point `anchor`; used by Text, tick labels, titles and
// legends. Returns the device polygon it covers (box included). Measures only when ctx measures.
QPolygonF draw_text_at(RenderContext& ctx, QPointF anchor, const std::string& text,
                       const TextProps& props);

}  // namespace velorim::figure
