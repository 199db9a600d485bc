/*
 * Traces streamlines through a sampled field so that they stay spaced apart. compute_streamlines()
 * walks the occupancy cells from the border inwards, seeds a line in a cell that is still free and
 * where the field has a direction, and lets integrate() grow it first against and then along the
 * flow. Both halves claim cells in the shared Occupancy, which keeps later lines away; a line that
 * ends up too short hands its cells back. Tracing runs in grid coordinates, and points become data
 * coordinates only after values and the arrow's segment have been found.
 */
#include "figure/streamlines.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace velorim::figure {
namespace {

// Cells per side of the occupancy grid at density 1.
constexpr double kCellsPerDensity = 30.0;
// Steps below this size (in domain fractions) mean the integration cannot make progress.
constexpr double kMinStep = 1e-7;
// Rejected steps count towards this limit too.
constexpr int kMaxStepsPerDirection = 20000;
// A line that takes this many steps without leaving its cell is winding into a point.
constexpr int kMaxStepsInOneCell = 100;

class Field {
public:
    Field(std::span<const double> u, std::span<const double> v, size_t rows, size_t cols)
        : u_(u), v_(v), rows_(rows), cols_(cols) {}

    size_t rows() const { return rows_; }
    size_t cols() const { return cols_; }
    bool inside(double gx, double gy) const {
        // Both borders are inside, and NaN fails the comparisons, so it counts as outside.
        return gx >= 0.0 && gy >= 0.0 && gx <= static_cast<double>(cols_ - 1) && gy <= static_cast<double>(rows_ - 1);
    }
    static double bilinear(std::span<const double> a, size_t cols, size_t rows, double gx, double gy) {
        // The cap lets the last column use the cell to its left: with 5 columns, gx = 4 gives j =
        // 3 and fx = 1. It needs at least two rows and columns and non-negative coordinates.
        const size_t j = std::min(static_cast<size_t>(gx), cols - 2);
        const size_t i = std::min(static_cast<size_t>(gy), rows - 2);
        const double fx = gx - static_cast<double>(j), fy = gy - static_cast<double>(i);
        const double a00 = a[i * cols + j], a01 = a[i * cols + j + 1];
        const double a10 = a[(i + 1) * cols + j], a11 = a[(i + 1) * cols + j + 1];
        return (a00 * (1 - fx) + a01 * fx) * (1 - fy) + (a10 * (1 - fx) + a11 * fx) * fy;
    }
    // Unit-speed direction in domain fractions per unit of arc length, or nothing where the
    // field vanishes.
    std::optional<XY> direction(double gx, double gy) const {
        if (!inside(gx, gy)) return std::nullopt;
        const double du = bilinear(u_, cols_, rows_, gx, gy) / static_cast<double>(cols_ - 1);
        const double dv = bilinear(v_, cols_, rows_, gx, gy) / static_cast<double>(rows_ - 1);
        const double speed = std::hypot(du, dv);
        // Written as a negation so that a NaN speed is rejected along with zero.
        if (!(speed > 0.0) || !std::isfinite(speed)) return std::nullopt;
        return XY{du / speed, dv / speed};
    }

private:
    std::span<const double> u_, v_;
    size_t rows_, cols_;
};

class Occupancy {
public:
    // sx_ and sy_ scale grid coordinates to cell indices, so n cells span the whole grid: 59
    // columns and n = 30 give sx_ = 0.5, and gx = 10 lands in column 5. n must be at least 2, or
    // grid_x() and grid_y() would divide by zero.
    Occupancy(size_t n, size_t rows, size_t cols)
        : n_(n), sx_(static_cast<double>(n - 1) / static_cast<double>(cols - 1)),
          sy_(static_cast<double>(n - 1) / static_cast<double>(rows - 1)), owner_(n * n, -1) {}

    size_t size() const { return n_; }
    size_t cell(double gx, double gy) const {
        const size_t mx = std::min(n_ - 1, static_cast<size_t>(std::lround(gx * sx_)));
        const size_t my = std::min(n_ - 1, static_cast<size_t>(std::lround(gy * sy_)));
        return my * n_ + mx;
    }
    bool free(size_t c) const { return owner_[c] < 0; }
    void take(size_t c, int line) { owner_[c] = line; }
    void release(const std::vector<size_t>& cells) {
        for (size_t c : cells) owner_[c] = -1;
    }
    double grid_x(size_t mx) const { return static_cast<double>(mx) / sx_; }
    double grid_y(size_t my) const { return static_cast<double>(my) / sy_; }

private:
    size_t n_;
    double sx_, sy_;
    std::vector<int> owner_;
};

// Cells from the border inwards, ring by ring, so lines start near the edges first.
std::vector<size_t> spiral_order(size_t n) {
    // For n = 3 the order is 0 1 2 5 8 7 6 3 and then the centre, 4.
    std::vector<size_t> order;
    order.reserve(n * n);
    long lo = 0, hi = static_cast<long>(n) - 1;
    const long side = static_cast<long>(n);
    while (lo <= hi) {
        for (long x = lo; x <= hi; ++x) order.push_back(static_cast<size_t>(lo * side + x));
        for (long y = lo + 1; y <= hi; ++y) order.push_back(static_cast<size_t>(y * side + hi));
        if (lo < hi) {
            for (long x = hi - 1; x >= lo; --x) order.push_back(static_cast<size_t>(hi * side + x));
            for (long y = hi - 1; y > lo; --y) order.push_back(static_cast<size_t>(y * side + lo));
        }
        ++lo;
        --hi;
    }
    return order;
}

struct HalfLine {
    std::vector<XY> points;  // grid coordinates, starting after the seed
    double length = 0.0;     // in domain fractions
};

// Grows one half of a line from the seed, with sign -1 going against the flow. The caller must
// already have claimed the seed's cell. Newly claimed cells are appended to taken so that the
// caller can release them if the line is dropped.
HalfLine integrate(const Field& field, Occupancy& occ, double gx, double gy, double sign, int line,
                   std::vector<size_t>& taken, const StreamlineOptions& opt) {
    HalfLine half;
    const double scale_x = static_cast<double>(field.cols() - 1), scale_y = static_cast<double>(field.rows() - 1);
    // Cells are 1/(n - 1) of the domain apart, so a step of at most 1/n shifts the cell index by
    // no more than one per axis and cannot jump over an occupied cell.
    const double max_step = std::min(0.1, 1.0 / static_cast<double>(occ.size()));
    double ds = max_step;
    size_t current = occ.cell(gx, gy);
    int steps_here = 0;
    for (int steps = 0; steps < kMaxStepsPerDirection && half.length < opt.max_length; ++steps) {
        if (++steps_here > kMaxStepsInOneCell) break;
        const auto k1 = field.direction(gx, gy);
        if (!k1) break;
        // Directions are in domain fractions; scale_x and scale_y turn them into grid units.
        const double ex = gx + sign * ds * k1->x * scale_x, ey = gy + sign * ds * k1->y * scale_y;
        const auto k2 = field.direction(ex, ey);
        if (!k2) {
            // Leaving the domain: a last Euler step that ends on the border.
            if (!field.inside(ex, ey)) {
                double t = 1.0;
                // Finds the fraction t of the step that stays within the domain: going from 8 to
                // 12 with the border at 10 gives t = 0.5. Both axes share t, so the point stays on
                // the step's straight line.
                const auto shorten = [&t](double from, double to, double high) {
                    if (to < 0.0) t = std::min(t, from / (from - to));
                    if (to > high) t = std::min(t, (high - from) / (to - from));
                };
                shorten(gx, ex, scale_x);
                shorten(gy, ey, scale_y);
                // The clamp removes rounding error that could leave the point just past the
                // border, where bilinear() must not be asked.
                const double cx = std::clamp(gx + t * (ex - gx), 0.0, scale_x);
                const double cy = std::clamp(gy + t * (ey - gy), 0.0, scale_y);
                const size_t c = occ.cell(cx, cy);
                if (t > 0.0 && (c == current || occ.free(c))) {
                    half.length += std::hypot((cx - gx) / scale_x, (cy - gy) / scale_y);
                    half.points.push_back({cx, cy});
                }
            }
            break;
        }
        const double hx = 0.5 * (k1->x + k2->x), hy = 0.5 * (k1->y + k2->y);
        // This is the distance between the Euler and the Heun end points, used as the error
        // estimate.
        const double err = ds * std::hypot(k2->x - k1->x, k2->y - k1->y) * 0.5;
        if (err > opt.max_error) {
            // The error grows roughly with the square of the step, hence the root: an error four
            // times too large shrinks the step to 0.85 × 0.5 = 0.425 of its size. The same step is
            // then tried again from the same point.
            ds = std::max(kMinStep, 0.85 * ds * std::sqrt(opt.max_error / err));
            if (ds <= kMinStep) break;
            continue;
        }
        const double nx = gx + sign * ds * hx * scale_x, ny = gy + sign * ds * hy * scale_y;
        if (!field.inside(nx, ny)) break;
        const size_t c = occ.cell(nx, ny);
        if (c != current) {
            // The line's own earlier cells are not free either, so a closed loop ends when it
            // comes back to its trail.
            if (!occ.free(c)) break;
            occ.take(c, line);
            taken.push_back(c);
            current = c;
            steps_here = 0;
        }
        half.length += ds * std::hypot(hx, hy);
        gx = nx;
        gy = ny;
        half.points.push_back({gx, gy});
        // An accepted step may grow again up to max_step; the test for zero avoids a division by
        // zero.
        ds = err > 0.0 ? std::min(max_step, 0.85 * ds * std::sqrt(opt.max_error / err)) : max_step;
    }
    return half;
}

double arc_length(const std::vector<XY>& p, size_t upto) {
    double s = 0.0;
    for (size_t k = 1; k <= upto && k < p.size(); ++k) s += std::hypot(p[k].x - p[k - 1].x, p[k].y - p[k - 1].y);
    return s;
}

}  // namespace

std::vector<Streamline> compute_streamlines(std::span<const double> x, std::span<const double> y,
                                            std::span<const double> u, std::span<const double> v,
                                            std::span<const double> values, const StreamlineOptions& options) {
    const size_t rows = y.size(), cols = x.size();
    if (rows < 2 || cols < 2 || u.size() != rows * cols || v.size() != rows * cols) return {};
    if (!values.empty() && values.size() != rows * cols) values = {};
    // The finite check comes first because std::clamp would pass a NaN through.
    const double density = std::isfinite(options.density) ? std::clamp(options.density, 0.05, 20.0) : 1.0;
    // Density 0.05 truncates to 1 cell, which is raised to the 2 that Occupancy needs; density 20
    // gives 600.
    const size_t n = std::max<size_t>(2, static_cast<size_t>(kCellsPerDensity * density));
    const Field field(u, v, rows, cols);
    Occupancy occ(n, rows, cols);
    const double x0 = x.front(), dx = (x.back() - x.front()) / static_cast<double>(cols - 1);
    const double y0 = y.front(), dy = (y.back() - y.front()) / static_cast<double>(rows - 1);

    std::vector<Streamline> lines;
    for (size_t seed : spiral_order(n)) {
        if (!occ.free(seed)) continue;
        const double gx = occ.grid_x(seed % n), gy = occ.grid_y(seed / n);
        if (!field.direction(gx, gy)) continue;
        const int id = static_cast<int>(lines.size());
        // The seed's cell is listed here because integrate() records only cells it enters later.
        std::vector<size_t> taken{seed};
        occ.take(seed, id);
        HalfLine back = integrate(field, occ, gx, gy, -1.0, id, taken, options);
        HalfLine fwd = integrate(field, occ, gx, gy, +1.0, id, taken, options);
        if (back.length + fwd.length < options.min_length) {
            occ.release(taken);
            continue;
        }
        Streamline line;
        line.points.reserve(back.points.size() + fwd.points.size() + 1);
        // The backward half was grown against the flow, so it is reversed. Neither half contains
        // the seed, which is added once between them.
        for (auto it = back.points.rbegin(); it != back.points.rend(); ++it) line.points.push_back(*it);
        line.points.push_back({gx, gy});
        line.points.insert(line.points.end(), fwd.points.begin(), fwd.points.end());
        if (!values.empty()) {
            line.values.reserve(line.points.size());
            for (const XY& g : line.points) line.values.push_back(Field::bilinear(values, cols, rows, g.x, g.y));
        }
        // The arrow sits halfway along the line, measured on the grid.
        const double half = 0.5 * arc_length(line.points, line.points.size());
        // Finds the segment that holds the halfway point. With segments of 1, 3 and 2 the half is
        // 3, so the loop stops at the second one, and the arrow goes to that segment's middle.
        double s = 0.0;
        size_t k = 1;
        for (; k + 1 < line.points.size(); ++k) {
            const double seg = std::hypot(line.points[k].x - line.points[k - 1].x, line.points[k].y - line.points[k - 1].y);
            if (s + seg >= half) break;
            s += seg;
        }
        // From here on the points are data coordinates, so the value lookup and the halfway search
        // must come before. Even spacing is assumed, as only the first and last of x and y set the
        // scale.
        for (XY& g : line.points) g = XY{x0 + g.x * dx, y0 + g.y * dy};
        // With a single point both ends are the same, and the direction falls back to (1, 0).
        const XY a = line.points[k - 1], b = line.points[std::min(k, line.points.size() - 1)];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        line.arrow_at = XY{0.5 * (a.x + b.x), 0.5 * (a.y + b.y)};
        line.arrow_direction = len > 0.0 ? XY{(b.x - a.x) / len, (b.y - a.y) / len} : XY{1.0, 0.0};
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace velorim::figure
