#pragma once
// Contour lines and filled contour bands of a sampled grid, by marching squares. A saddle cell
// is resolved by the value at its centre (the mean of its corners); cells with a NaN corner are
// left out.
#include <cstddef>
#include <span>
#include <vector>

namespace velorim::figure {

struct XY {
    double x = 0.0, y = 0.0;
};

// A grid sampled at (x[j], y[i]); z is row-major with rows = y.size() and cols = x.size().
struct GridRef {
    std::span<const double> x;
    std::span<const double> y;
    std::span<const double> z;

    size_t rows() const { return y.size(); }
    size_t cols() const { return x.size(); }
    double at(size_t i, size_t j) const { return z[i * x.size() + j]; }
    bool valid() const { return rows() >= 2 && cols() >= 2 && z.size() == rows() * cols(); }
};

struct Polyline {
    std::vector<XY> points;
    bool closed = false;
};

// The lines where z equals level, joined across cells.
std::vector<Polyline> contour_lines(const GridRef& grid, double level);
// The same for several levels in one pass over the grid: element k holds the lines of levels[k].
std::vector<std::vector<Polyline>> contour_lines(const GridRef& grid, std::span<const double> levels);

// Closed rings; ring k runs from ring_ends[k-1] (or 0) up to ring_ends[k]. Outlines run
// counter-clockwise and holes clockwise: a point belongs to the set when the winding numbers of
// the rings around it add up to one.
struct PolygonSet {
    std::vector<XY> points;
    std::vector<size_t> ring_ends;

    size_t ring_count() const { return ring_ends.size(); }
    void add_point(XY p) { points.push_back(p); }
    void close_ring() { ring_ends.push_back(points.size()); }
};

// Band k covers lo = levels[k] <= z <= hi = levels[k + 1]; levels ascending.
std::vector<PolygonSet> contour_bands(const GridRef& grid, std::span<const double> levels);

}  // namespace velorim::figure
