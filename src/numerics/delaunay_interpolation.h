#pragma once
// Linear interpolation of scattered samples over their Delaunay triangulation: inside a
// triangle the value is the barycentric blend of its three corners; outside the convex hull of
// the points there is no value, and the caller says what to fill in.
//
//   DelaunayInterpolation tri(x, y);                 // throws velorim::Error when it cannot
//   auto where = tri.locate(mesh_x, mesh_y);          // once per set of query points
//   auto z = tri.interpolate(where, z_data, fill);    // once per sampled quantity
#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace velorim::numerics {

// The triangle holding a query point and the point's barycentric weights in it.
struct TriangleLocation {
    bool inside = false;
    std::array<std::size_t, 3> corner{};
    std::array<double, 3> weight{};
};

class DelaunayInterpolation {
public:
    // Fails with a Portuguese velorim::Error for fewer than three points, coordinates that are
    // not finite, or points that all lie on one line.
    DelaunayInterpolation(std::span<const double> x, std::span<const double> y);

    const std::vector<std::array<std::size_t, 3>>& triangles() const { return triangles_; }

    std::vector<TriangleLocation> locate(std::span<const double> qx, std::span<const double> qy) const;
    // `values` holds one sample per data point; points outside the hull get `fill`.
    std::vector<double> interpolate(std::span<const TriangleLocation> where, std::span<const double> values,
                                    double fill) const;

private:
    TriangleLocation locate_one(double px, double py) const;
    std::size_t bucket_of(double px, double py) const;

    std::vector<double> x_, y_;
    std::vector<std::array<std::size_t, 3>> triangles_;
    // A uniform grid of buckets over the points' bounding box, each listing the triangles whose
    // bounding box overlaps it, so a query tests only a few triangles.
    double x0_ = 0.0, y0_ = 0.0, cell_w_ = 1.0, cell_h_ = 1.0;
    std::size_t cols_ = 1, rows_ = 1;
    std::vector<std::size_t> bucket_start_;
    std::vector<std::size_t> bucket_items_;
};

}  // namespace velorim::numerics
