#pragma once
// A colour bar beside an axes: the parent gives up a slot on its right, the bar stands at the
// left of that slot, vertically centred, shrunk by a factor, 20 times taller than wide. Contour
// sets show their bands (or level lines) and tick every k-th level; images and surfaces show a
// gradient with ordinary ticks.
#include <string>
#include <vector>

#include "figure/axes.h"
#include "figure/scalar_mappable.h"

namespace velorim::figure {

class Figure;

struct ColorbarOptions {
    double shrink = 1.0;
    double fraction = 0.15;  // of the parent's width, for the bar's slot
    double pad = 0.05;       // of the parent's width, between the parent and the slot
    double aspect = 20.0;    // bar height / width
    std::string label;
};

class ColorbarAxes : public Axes {
public:
    ColorbarAxes(Figure& figure, Box position, const ScalarMappable& mappable);
    std::string kind() const override { return "colorbar"; }
    // The map's range shown along the bar.
    double vmin() const { return vmin_; }
    double vmax() const { return vmax_; }
    const std::string& cmap_name() const { return cmap_name_; }
    // The contour levels the bar shows, empty for a gradient; banded when it shows filled bands.
    const std::vector<double>& levels() const { return levels_; }
    bool banded() const { return banded_; }

private:
    double vmin_ = 0.0, vmax_ = 1.0;
    std::string cmap_name_;
    std::vector<double> levels_;
    bool banded_ = false;
};

// Adds the bar for `mappable` beside `parent` and narrows the parent. Square axes (polar, 3D)
// then sit at the right of what is left to them, next to the bar.
ColorbarAxes& add_colorbar(Figure& figure, Axes& parent, const ScalarMappable& mappable,
                           const ColorbarOptions& options = {});

// Ticks of a bar over contour levels: every k-th level, k = ceil(n / 10), placed so that one
// tick falls as close to zero as possible.
std::vector<double> level_ticks(const std::vector<double>& levels);

}  // namespace velorim::figure
