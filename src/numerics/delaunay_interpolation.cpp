/*
 * Triangulates scattered points with Qhull and interpolates linearly inside the triangles. The
 * constructor checks the points, copies the triangles out of Qhull and files them into a grid of
 * buckets. locate then turns query points into corner indices and weights by testing one bucket
 * each, and interpolate applies those weights to sample values, so one location result can serve
 * several sets of values.
 */
#include "numerics/delaunay_interpolation.h"

#include "base/error.h"

#include <libqhull_r/libqhull_r.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace velorim::numerics {

namespace {

// Delaunay through the lifted paraboloid: scale the lifted coordinate (Qbb), keep coplanar
// points (Qc), add a point at infinity against cospherical input (Qz), triangulate (Qt).
constexpr char kQhullOptions[] = "qhull d Qbb Qc Qz Q12 Qt";
// Barycentric slack, so points on a shared edge or on the hull boundary are found despite
// rounding.
constexpr double kInsideTolerance = 1e-10;
// Relative widening of each triangle's box when it is filed into buckets.
constexpr double kBucketSlack = 1e-9;

const std::string kPrefix = "Falha na interpolação: ";

// Owns the Qhull state and the stream that swallows its messages. The destructor releases Qhull's
// long memory and then its short memory, also when the constructor below throws. Copying is
// disabled because two owners would free the same memory.
struct QhullSession {
    qhT qh{};
    FILE* errors = nullptr;

    QhullSession() {
        errors = std::fopen("/dev/null", "w");
        qh_zero(&qh, errors);
    }
    ~QhullSession() {
        int curlong = 0, totlong = 0;
        qh_freeqhull(&qh, !qh_ALL);
        qh_memfreeshort(&qh, &curlong, &totlong);
        if (errors) std::fclose(errors);
    }
    QhullSession(const QhullSession&) = delete;
    QhullSession& operator=(const QhullSession&) = delete;
};

bool all_on_one_line(std::span<const double> x, std::span<const double> y) {
    // The point farthest from the first fixes the line; every other point must be on it.
    const std::size_t n = x.size();
    std::size_t far = 0;
    double far_d = 0.0;
    for (std::size_t i = 1; i < n; ++i) {
        const double d = std::hypot(x[i] - x[0], y[i] - y[0]);
        if (d > far_d) { far_d = d; far = i; }
    }
    // All points coincide, so there is no direction to divide out.
    if (far_d == 0.0) return true;
    const double dx = (x[far] - x[0]) / far_d, dy = (y[far] - y[0]) / far_d;
    for (std::size_t i = 1; i < n; ++i) {
        // The cross product with a unit direction is the distance from the line. For (0,0), (4,0)
        // and (1,1) the direction is (1, 0) and the last point lies 1 away, far above the limit of
        // 4e-12. The limit grows with the extent, so the units of the data do not matter.
        const double off = std::abs((x[i] - x[0]) * dy - (y[i] - y[0]) * dx);
        if (off > 1e-12 * far_d) return false;
    }
    return true;
}

}  // namespace

DelaunayInterpolation::DelaunayInterpolation(std::span<const double> x, std::span<const double> y)
    : x_(x.begin(), x.end()), y_(y.begin(), y.end()) {
    if (x.size() != y.size())
        throw Error(kPrefix + "as colunas x e y têm comprimentos diferentes.");
    const std::size_t n = x.size();
    if (n < 3)
        throw Error(kPrefix + "são necessários pelo menos 3 pontos (recebidos " + std::to_string(n) + ").");
    // This must come before the line test, whose comparisons are false for NaN and would let such
    // points through.
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            throw Error(kPrefix + "há coordenadas que não são números finitos.");
    if (all_on_one_line(x, y))
        throw Error(kPrefix + "todos os pontos estão sobre uma mesma reta.");

    // Qhull reads interleaved coordinates and keeps pointers into this array. It is declared
    // before the session so that it is destroyed after it, and the False argument below tells
    // Qhull not to free it.
    std::vector<coordT> points(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        points[2 * i] = x[i];
        points[2 * i + 1] = y[i];
    }
    QhullSession session;
    qhT* qh = &session.qh;
    const int exitcode = qh_new_qhull(qh, 2, static_cast<int>(n), points.data(), False,
                                      const_cast<char*>(kQhullOptions), nullptr, session.errors);
    if (exitcode != 0)
        throw Error(kPrefix + "a triangulação de Delaunay não pôde ser construída.");

    // The Qhull macros below refer to local variables by name, so qh, facet, vertex and vertexp
    // must keep these names.
    facetT* facet = nullptr;
    FORALLfacets {
        if (facet->upperdelaunay) continue;
        std::array<std::size_t, 3> tri{};
        int k = 0;
        bool usable = true;
        vertexT* vertex = nullptr;
        vertexT** vertexp = nullptr;
        FOREACHvertex_(facet->vertices) {
            // An id outside 0 to n - 1 names no input point, as for the added point at infinity; a
            // facet with such a vertex is dropped.
            const int id = qh_pointid(qh, vertex->point);
            if (k >= 3 || id < 0 || static_cast<std::size_t>(id) >= n) { usable = false; break; }
            tri[k++] = static_cast<std::size_t>(id);
        }
        if (usable && k == 3) triangles_.push_back(tri);
    }
    if (triangles_.empty())
        throw Error(kPrefix + "todos os pontos estão sobre uma mesma reta.");

    const auto [xlo, xhi] = std::minmax_element(x_.begin(), x_.end());
    const auto [ylo, yhi] = std::minmax_element(y_.begin(), y_.end());
    x0_ = *xlo;
    y0_ = *ylo;
    const double w = *xhi - *xlo, h = *yhi - *ylo;
    // About one bucket per triangle: 200 triangles give a side of 14 and 196 buckets.
    const std::size_t side = std::max<std::size_t>(1, static_cast<std::size_t>(std::sqrt(double(triangles_.size()))));
    cols_ = w > 0.0 ? side : 1;
    rows_ = h > 0.0 ? side : 1;
    cell_w_ = w > 0.0 ? w / double(cols_) : 1.0;
    cell_h_ = h > 0.0 ? h / double(rows_) : 1.0;

    // Two passes (count, then fill) keep the buckets in one flat array.
    std::vector<std::array<std::size_t, 4>> spans(triangles_.size());
    std::vector<std::size_t> counts(cols_ * rows_ + 1, 0);
    // The floor of 1.0 keeps the slack from shrinking with small extents: a width of 500 gives
    // 5e-7, a width of 0.01 still gives 1e-9.
    const double slack_x = kBucketSlack * std::max(w, 1.0), slack_y = kBucketSlack * std::max(h, 1.0);
    for (std::size_t t = 0; t < triangles_.size(); ++t) {
        const auto& c = triangles_[t];
        const double bx0 = std::min({x_[c[0]], x_[c[1]], x_[c[2]]}) - slack_x;
        const double bx1 = std::max({x_[c[0]], x_[c[1]], x_[c[2]]}) + slack_x;
        const double by0 = std::min({y_[c[0]], y_[c[1]], y_[c[2]]}) - slack_y;
        const double by1 = std::max({y_[c[0]], y_[c[1]], y_[c[2]]}) + slack_y;
        // A widened box can reach past the grid; bucket_of clamps both corners back to existing
        // cells.
        const std::size_t lo = bucket_of(bx0, by0), hi = bucket_of(bx1, by1);
        spans[t] = {lo % cols_, hi % cols_, lo / cols_, hi / cols_};
        for (std::size_t r = spans[t][2]; r <= spans[t][3]; ++r)
            for (std::size_t col = spans[t][0]; col <= spans[t][1]; ++col) ++counts[r * cols_ + col + 1];
    }
    // Counts were stored one place to the right, so the running sum gives each bucket's start.
    // Buckets holding 2, 0 and 1 triangles have counts 0, 2, 0, 1, which become 0, 2, 2, 3.
    for (std::size_t b = 1; b < counts.size(); ++b) counts[b] += counts[b - 1];
    // The starts are copied first because the fill below uses counts as write cursors and moves
    // them forward.
    bucket_start_ = counts;
    bucket_items_.resize(counts.back());
    for (std::size_t t = 0; t < triangles_.size(); ++t)
        for (std::size_t r = spans[t][2]; r <= spans[t][3]; ++r)
            for (std::size_t col = spans[t][0]; col <= spans[t][1]; ++col) bucket_items_[counts[r * cols_ + col]++] = t;
}

std::size_t DelaunayInterpolation::bucket_of(double px, double py) const {
    const auto clamp_index = [](double v, std::size_t count) {
        // Negative values and NaN go to index 0 before the cast, which is undefined for them. At
        // the top edge, with 4 columns of width 2.5, an offset of 10 gives index 4 and is clamped
        // to 3.
        if (!(v > 0.0)) return std::size_t{0};
        const auto i = static_cast<std::size_t>(v);
        return std::min(i, count - 1);
    };
    const std::size_t col = clamp_index((px - x0_) / cell_w_, cols_);
    const std::size_t row = clamp_index((py - y0_) / cell_h_, rows_);
    return row * cols_ + col;
}

// Returns the first triangle in the point's bucket that contains it, so a point on a shared edge
// goes to the triangle filed first, the one with the lower index. A point outside the grid is
// tested against a border bucket and normally matches nothing, leaving inside false.
TriangleLocation DelaunayInterpolation::locate_one(double px, double py) const {
    TriangleLocation out;
    if (!std::isfinite(px) || !std::isfinite(py)) return out;
    const std::size_t b = bucket_of(px, py);
    for (std::size_t k = bucket_start_[b]; k < bucket_start_[b + 1]; ++k) {
        const auto& c = triangles_[bucket_items_[k]];
        const double x1 = x_[c[0]], y1 = y_[c[0]];
        const double x2 = x_[c[1]], y2 = y_[c[1]];
        const double x3 = x_[c[2]], y3 = y_[c[2]];
        const double det = (y2 - y3) * (x1 - x3) + (x3 - x2) * (y1 - y3);
        // A triangle with no area has no barycentric weights.
        if (det == 0.0) continue;
        // Dividing by the signed det makes the corner order irrelevant. For corners (0,0), (1,0),
        // (0,1) and the query (0.25, 0.25), det is 1 and the weights are 0.5, 0.25 and 0.25.
        const double l1 = ((y2 - y3) * (px - x3) + (x3 - x2) * (py - y3)) / det;
        const double l2 = ((y3 - y1) * (px - x3) + (x1 - x3) * (py - y3)) / det;
        const double l3 = 1.0 - l1 - l2;
        if (l1 >= -kInsideTolerance && l2 >= -kInsideTolerance && l3 >= -kInsideTolerance) {
            out.inside = true;
            out.corner = c;
            // Weights are kept as computed, so one may be negative by up to the tolerance.
            out.weight = {l1, l2, l3};
            return out;
        }
    }
    return out;
}

std::vector<TriangleLocation> DelaunayInterpolation::locate(std::span<const double> qx,
                                                            std::span<const double> qy) const {
    // With inputs of unequal length, the surplus coordinates are ignored.
    const std::size_t n = std::min(qx.size(), qy.size());
    std::vector<TriangleLocation> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = locate_one(qx[i], qy[i]);
    return out;
}

// The locations must come from this same triangulation, because their corners index straight into
// values. Weights 0.5, 0.25, 0.25 on corner values 10, 20, 40 give 20.
std::vector<double> DelaunayInterpolation::interpolate(std::span<const TriangleLocation> where,
                                                       std::span<const double> values, double fill) const {
    if (values.size() != x_.size())
        throw Error(kPrefix + "o número de valores difere do número de pontos.");
    std::vector<double> out(where.size(), fill);
    for (std::size_t i = 0; i < where.size(); ++i) {
        const auto& w = where[i];
        if (!w.inside) continue;
        out[i] = w.weight[0] * values[w.corner[0]] + w.weight[1] * values[w.corner[1]] +
                 w.weight[2] * values[w.corner[2]];
    }
    return out;
}

}  // namespace velorim::numerics
