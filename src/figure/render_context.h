#pragma once
// What an artist draws with: the painter, the device resolution and the figure's pixel frame.
// Sizes in the artist model are points; px() turns them into device pixels. font() builds a
// QFont whose size resolves to exactly size_pt·dpi/72 pixels on this device, so the painter is
// never scaled. In a measuring pass (painter() == nullptr) artists only report extents.
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <string>

#include "figure/transform.h"

namespace velorim::figure {

struct FontSpec {
    std::string family = "sans";  // "sans" (DejaVu Sans) or "monospace" (DejaVu Sans Mono)
    double size_pt = 10.0;
    bool bold = false;
};

class RenderContext {
public:
    // `metrics_device` measures text; it is the painter's device when painting.
    RenderContext(QPainter* painter, QPaintDevice* metrics_device, double dpi, double width_px,
                  double height_px);

    QPainter* painter() const { return painter_; }
    bool measuring() const { return painter_ == nullptr; }
    QPaintDevice* device() const { return device_; }
    double dpi() const { return dpi_; }
    double width_px() const { return width_; }
    double height_px() const { return height_; }
    double px(double points) const { return points * dpi_ / 72.0; }
    Transform figure_to_device() const { return Transform::fraction_to_device(width_, height_); }

    QFont font(const FontSpec& face) const;
    // How lines of text stack: the first line is as tall as the ink of "lp" (ascender to
    // descender, about one font size), each further line adds linespacing × font size.
    struct LineMetrics {
        double ascent;  // from the top of a line to its baseline
        double height;  // of one line
        double step;    // baseline to baseline
    };
    LineMetrics line_metrics(const FontSpec& face, double line_spacing = 1.2) const;
    // Bounding box of (possibly multi-line) text at the origin, in device pixels.
    QRectF text_size(const std::string& text, const FontSpec& face, double line_spacing = 1.2) const;

    // Extents of everything drawn, for the tight bounding box.
    void add_extent(const QRectF& r);
    QRectF extent() const { return extent_; }

private:
    QPainter* painter_;
    QPaintDevice* device_;
    double dpi_;
    double width_;
    double height_;
    QRectF extent_;
};

}  // namespace velorim::figure
