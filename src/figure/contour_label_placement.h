#pragma once
// Where inline contour labels go, in device pixels. Each line long enough for its label gets one,
// on the flattest stretch of the line that keeps the label inside the axes and clear of the
// labels placed before it; the text runs along the line, upright, and the line is broken under it.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

namespace velorim::figure {

// A line in device pixels with its cumulative arc length; a closed line repeats its first point.
struct DevicePath {
    std::vector<QPointF> pts;
    std::vector<double> s;
    bool closed = false;

    double length() const { return s.empty() ? 0.0 : s.back(); }
    // The point at arc length at (taken round the loop on a closed line, clamped on an open one).
    QPointF point_at(double at) const;
};

struct LabelSpot {
    QPointF centre;
    double angle_deg = 0.0;  // counter-clockwise on screen, in [-90, 90)
    double arc = 0.0;        // arc length of the centre along the line
};

class LabelPlacer {
public:
    // area: where labels must fit, whole; gap_px: what the line leaves open on each side of a label.
    LabelPlacer(QRectF area, double gap_px) : area_(area), gap_px_(gap_px) {}

    // A spot for a label of this size on the line, recorded so later labels keep clear of it;
    // nothing when the line is too short or has no stretch where the label fits.
    std::optional<LabelSpot> place(const DevicePath& line, QSizeF label);

    // The line with the stretch under a label of this width taken out, gap included.
    std::vector<std::vector<QPointF>> break_under(const DevicePath& line, const LabelSpot& spot,
                                                  double label_width) const;

private:
    struct Placed {
        QPointF centre;
        double width;
        double radius;  // half the diagonal
    };
    bool crowds(QPointF centre, QSizeF label, bool strict) const;
    bool inside(QPointF centre, QSizeF label, double angle_deg) const;

    QRectF area_;
    double gap_px_;
    std::vector<Placed> placed_;
};

}  // namespace velorim::figure
