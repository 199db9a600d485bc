#pragma once
// What colour-mapped artists share with a colour bar: the map, the normalisation (possibly
// shared with other artists of the drawing) and, for contour sets, the level boundaries.
#include <QColor>
#include <string>
#include <vector>

#include "figure/colormap.h"
#include "figure/grid_data.h"

namespace velorim::figure {

class ScalarMappable {
public:
    ScalarMappable(const std::string& cmap_name, SharedNormalize norm);
    virtual ~ScalarMappable() = default;

    const Colormap& cmap() const { return *cmap_; }
    void set_cmap(const std::string& name);
    const SharedNormalize& norm() const { return norm_; }
    // The colour of a value through the normalisation, with the given opacity.
    QColor color_of(double value, double alpha = 1.0) const;
    // Level boundaries of a contour set (empty for continuous artists such as images).
    virtual std::vector<double> boundaries() const { return {}; }
    // True when the bar should show bands (filled contours), false for lines or a gradient.
    virtual bool banded() const { return false; }

private:
    const Colormap* cmap_;
    SharedNormalize norm_;
};

}  // namespace velorim::figure
