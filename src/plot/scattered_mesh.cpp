/*
 * Resamples scattered measurements onto a square mesh and scales vectors to unit length. Both
 * interpolate functions take the same path: check the column lengths, triangulate (x, y), span a
 * mesh over the data's extremes, locate the mesh points in the triangles and interpolate each
 * column there, with a fill value outside the hull. unit_arrows needs no mesh and works on the
 * vectors as given.
 */
#include "plot/scattered_mesh.h"

#include "numerics/delaunay_interpolation.h"
#include "base/error.h"

#include <algorithm>
#include <cmath>

namespace velorim::plot {

namespace {

void require_same_length(std::size_t a, std::size_t b) {
    if (a != b) throw Error("Falha na interpolação: as colunas têm comprimentos diferentes.");
}

SampleGrid data_mesh(std::span<const double> x, std::span<const double> y, std::size_t side) {
    // x and y must not be empty, because minmax_element would return end iterators that are
    // dereferenced below. Both callers build the triangulation first, which throws when no
    // triangle can be formed.
    const auto [xlo, xhi] = std::minmax_element(x.begin(), x.end());
    const auto [ylo, yhi] = std::minmax_element(y.begin(), y.end());
    return make_grid(*xlo, *xhi, *ylo, *yhi, side);
}

}  // namespace

MeshSurface interpolate_surface(std::span<const double> x, std::span<const double> y, std::span<const double> z,
                                std::size_t side) {
    require_same_length(x.size(), z.size());
    const numerics::DelaunayInterpolation tri(x, y);
    MeshSurface out;
    out.grid = data_mesh(x, y, side);
    // finite_range skips NaN and infinities, so a single such measurement does not become the fill
    // value outside the hull.
    const double lowest = finite_range(z).first;
    if (std::isnan(lowest)) throw Error("Falha na interpolação: a coluna z não tem valores finitos.");
    out.z = tri.interpolate(tri.locate(out.grid.xx, out.grid.yy), z, lowest);
    return out;
}

MeshField interpolate_field(std::span<const double> x, std::span<const double> y, std::span<const double> u,
                            std::span<const double> v, std::size_t side) {
    require_same_length(x.size(), u.size());
    require_same_length(x.size(), v.size());
    const numerics::DelaunayInterpolation tri(x, y);
    MeshField out;
    out.grid = data_mesh(x, y, side);
    // The search for the enclosing triangles depends only on the positions, so one result serves
    // both components.
    const auto where = tri.locate(out.grid.xx, out.grid.yy);
    out.u = tri.interpolate(where, u, 0.0);
    out.v = tri.interpolate(where, v, 0.0);
    out.speed.resize(out.u.size());
    // The speed comes from the interpolated components, so it matches the drawn vectors: halfway
    // between (1, 0) and (−1, 0) it is 0, not 1.
    for (std::size_t i = 0; i < out.u.size(); ++i) out.speed[i] = std::hypot(out.u[i], out.v[i]);
    return out;
}

UnitArrows unit_arrows(std::span<const double> u, std::span<const double> v) {
    const std::size_t n = std::min(u.size(), v.size());
    UnitArrows out;
    out.du.resize(n);
    out.dv.resize(n);
    out.colour.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        double speed = std::hypot(u[i], v[i]);
        // Dividing by 1 keeps a zero vector at (0, 0) instead of NaN. A vector (3, 4) has speed 5
        // and becomes (0.6, 0.8).
        if (speed == 0.0) speed = 1.0;
        out.du[i] = u[i] / speed;
        out.dv[i] = v[i] / speed;
        out.colour[i] = speed;
    }
    return out;
}

}  // namespace velorim::plot
