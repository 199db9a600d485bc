/*
 * Collects the visible, labelled Line2D and Line3D artists of a figure and prints their samples as
 * rows. The column count is settled from the whole collection before the first row is written, so
 * the rows agree with the header.
 */
#include "figure/description/labelled_lines_csv.h"

#include "base/csv_text.h"

#include "figure/art3d.h"
#include "figure/figure.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace velorim::figure {

namespace {

// The samples are views, so the data behind them must outlive a Curve and stay unchanged. z is
// empty for 2D lines.
struct Curve {
    std::size_t axes;
    std::string label;
    std::span<const double> x, y, z;
};


std::vector<Curve> labelled_curves(const Figure& figure) {
    std::vector<Curve> curves;
    // Axes without labelled lines are counted too: if axes 0 has none, the first rows carry index
    // 1.
    for (std::size_t a = 0; a < figure.axes().size(); ++a) {
        for (Artist* artist : figure.axes()[a]->draw_order()) {
            if (!artist->visible() || artist->label().empty()) continue;
            if (const auto* line = dynamic_cast<const Line2D*>(artist)) {
                curves.push_back({a, line->label(), line->xdata(), line->ydata(), {}});
            } else if (const auto* line3d = dynamic_cast<const Line3D*>(artist)) {
                curves.push_back({a, line3d->label(), line3d->xdata(), line3d->ydata(), line3d->zdata()});
            }
        }
    }
    return curves;
}

}  // namespace

std::string labelled_lines_csv(const Figure& figure) {
    const std::vector<Curve> curves = labelled_curves(figure);
    const bool with_z = std::any_of(curves.begin(), curves.end(), [](const Curve& c) { return !c.z.empty(); });
    std::string out = with_z ? "eixos,curva,x,y,z\n" : "eixos,curva,x,y\n";
    for (const Curve& curve : curves) {
        const std::string lead = std::to_string(curve.axes) + ',' + csv_field(curve.label) + ',';
        const std::size_t n = std::min(curve.x.size(), curve.y.size());
        for (std::size_t i = 0; i < n; ++i) {
            out += lead + csv_number(curve.x[i]) + ',' + csv_number(curve.y[i]);
            // Once one curve has z, a 2D sample gets an empty last field, as does a sample past
            // the end of a shorter z.
            if (with_z) out += ',' + (i < curve.z.size() ? csv_number(curve.z[i]) : std::string());
            out += '\n';
        }
    }
    return out;
}

}  // namespace velorim::figure
