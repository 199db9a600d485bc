#pragma once
// Surfaces of a grid in 3D axes and filled contours laid flat on a plane z = offset. Both are
// sets of polygons sorted far to near at every draw.
#include <QPolygonF>
#include <string>
#include <vector>

#include "figure/axes3d.h"
#include "figure/marching_squares.h"
#include "figure/scalar_mappable.h"

namespace velorim::figure {

struct SurfaceProps {
    std::string cmap = "viridis";
    std::string color;     // one colour (shaded by the light) instead of the map
    SharedNormalize norm;  // empty: a new one over the surface's z range
    double alpha = 1.0;
    bool antialiased = true;
    double linewidth_pt = 0.0;  // edge lines; 0 draws none
    std::string edgecolor = "black";
    int rstride = 0, cstride = 0;  // take every k-th row / column; 0: from the counts below
    int rcount = 50, ccount = 50;  // at most this many rows / columns
    double zorder = 2.0;
    std::string label;
};

class Surface3D : public Artist3D, public ScalarMappable {
public:
    Surface3D(const GridData& grid, const SurfaceProps& props);

    void draw(RenderContext& ctx) override;
    DataLimits3D limits3d() const override { return limits_; }
    double depth(const Projection3D& projection) const override;
    std::string kind() const override { return "surface3d"; }

    const GridData& grid() const { return grid_; }
    // Grid rows and columns the faces are built on.
    const std::vector<size_t>& sampled_rows() const { return rows_; }
    const std::vector<size_t>& sampled_cols() const { return cols_; }
    size_t face_count() const { return faces_.size(); }

private:
    struct Face {
        size_t i0, j0;  // indices into the sampled rows / columns
        double zmean;
        QColor color;
    };
    GridData grid_;
    std::vector<size_t> rows_, cols_;
    std::vector<Face> faces_;
    DataLimits3D limits_;
    bool antialiased_;
    double linewidth_pt_;
    QColor edge_;
};

// Rows (or columns) kept for a grid of n: every stride-th from 0, and always the last one.
std::vector<size_t> sampled_indices(size_t n, int stride, int count);

struct FlatContourProps {
    int n_levels = 7;
    std::vector<double> levels;
    std::string cmap = "viridis";
    SharedNormalize norm;  // empty: from the first to the last level
    double alpha = 1.0;
    double zorder = 1.0;
};

// Filled contours of a grid drawn on the plane z = offset.
class FlatContourf3D : public Artist3D, public ScalarMappable {
public:
    FlatContourf3D(const GridData& grid, double offset, const FlatContourProps& props);

    void draw(RenderContext& ctx) override;
    DataLimits3D limits3d() const override { return limits_; }
    double depth(const Projection3D& projection) const override;
    std::string kind() const override { return "contourf3d"; }
    std::vector<double> boundaries() const override { return levels_; }
    bool banded() const override { return true; }
    double offset() const { return offset_; }
    const std::vector<PolygonSet>& bands() const;

private:
    GridData grid_;
    std::vector<double> levels_;
    mutable std::vector<PolygonSet> bands_;
    mutable bool traced_ = false;
    double offset_;
    DataLimits3D limits_;
};

std::shared_ptr<Surface3D> plot_surface(Axes3D& axes, const GridData& grid, const SurfaceProps& props = {});
std::shared_ptr<FlatContourf3D> contourf_on_plane(Axes3D& axes, const GridData& grid, double offset,
                                                  const FlatContourProps& props = {});

}  // namespace velorim::figure
