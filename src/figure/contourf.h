#pragma once
// Filled contours: one closed-polygon band per pair of neighbouring levels, coloured through the
// colour map at the band's middle value. Areas outside the levels and missing cells stay empty.
#include <string>
#include <vector>

#include "figure/artist.h"
#include "figure/marching_squares.h"
#include "figure/scalar_mappable.h"

namespace velorim::figure {

class Axes;

struct ContourfProps {
    int n_levels = 7;
    std::vector<double> levels;
    std::string cmap = "viridis";
    SharedNormalize norm;  // empty: from the first to the last level
    std::string color;     // one colour for every band instead of the map
    double alpha = 1.0;
    double zorder = 1.0;
    // Off by default: smoothed band edges let the background show through between bands.
    bool antialiased = false;
};

class FilledContourSet : public Artist, public ScalarMappable {
public:
    FilledContourSet(const GridData& grid, const ContourfProps& props);

    void draw(RenderContext& ctx) override;
    DataLimits data_limits() const override;
    std::string kind() const override { return "contourf"; }
    std::vector<double> boundaries() const override { return levels_; }
    bool banded() const override { return true; }

    const std::vector<double>& levels() const { return levels_; }
    // Band k lies between levels k and k + 1 (a constant grid gives one band at its value).
    // Traced on first use: raster output paints the bands without them.
    const std::vector<PolygonSet>& bands() const;
    QColor band_color(size_t band) const;

private:
    GridData grid_;
    std::vector<double> levels_;
    mutable std::vector<PolygonSet> bands_;
    mutable bool traced_ = false;
    DataLimits limits_;
    std::string single_color_;
    bool antialiased_;
};

std::shared_ptr<FilledContourSet> contourf(Axes& axes, const GridData& grid, const ContourfProps& props = {});

// The bands of a grid for levels chosen as "about n", shared with the 3D floor projection.
std::vector<double> filled_levels(const GridData& grid, int n_levels, const std::vector<double>& explicit_levels);

}  // namespace velorim::figure
