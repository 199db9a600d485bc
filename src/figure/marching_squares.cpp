#include "figure/marching_squares.h"

#include "figure/polygon_merge.h"

#include "base/parallel_for.h"
#include "base/worker_pool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <unordered_map>

namespace velorim::figure {
namespace {

// Rows of cells scanned as one piece of work, at least, and pieces per thread at most.
constexpr size_t kRowsPerBand = 16;
constexpr size_t kBandsPerThread = 2;

// Corners of a cell counter-clockwise from (i, j); edge k runs from corner k to corner k + 1.
struct Cell {
    std::array<XY, 4> p;
    std::array<double, 4> v;
    std::array<int64_t, 4> edge_id;
    double centre = 0.0;
    double vmin = 0.0, vmax = 0.0;
};

bool load_cell(const GridRef& g, size_t i, size_t j, Cell& c) {
    const size_t cols = g.cols();
    const std::array<size_t, 4> ri{i, i, i + 1, i + 1};
    const std::array<size_t, 4> cj{j, j + 1, j + 1, j};
    double sum = 0.0;
    for (int k = 0; k < 4; ++k) {
        const double v = g.at(ri[k], cj[k]);
        if (!std::isfinite(v)) return false;
        c.v[k] = v;
        c.p[k] = XY{g.x[cj[k]], g.y[ri[k]]};
        sum += v;
    }
    c.centre = 0.25 * sum;
    c.vmin = std::min({c.v[0], c.v[1], c.v[2], c.v[3]});
    c.vmax = std::max({c.v[0], c.v[1], c.v[2], c.v[3]});
    const auto horizontal = [&](size_t r, size_t col) { return static_cast<int64_t>(2 * (r * cols + col)); };
    const auto vertical = [&](size_t r, size_t col) { return static_cast<int64_t>(2 * (r * cols + col) + 1); };
    c.edge_id = {horizontal(i, j), vertical(i, j + 1), horizontal(i + 1, j), vertical(i, j)};
    return true;
}

// The crossing is computed from the edge's ends in one fixed order, so the two cells sharing
// an edge find exactly the same point.
XY crossing(XY a, double va, XY b, double vb, double level) {
    if (b.x < a.x || (b.x == a.x && b.y < a.y)) {
        std::swap(a, b);
        std::swap(va, vb);
    }
    const double t = (level - va) / (vb - va);
    return XY{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

XY edge_crossing(const Cell& c, int k, double level) {
    const int n = (k + 1) % 4;
    return crossing(c.p[k], c.v[k], c.p[n], c.v[n], level);
}

// For one threshold predicate: partner[k] is the edge the chord leaving edge k ends on, or -1.
template <class Above>
std::array<int, 4> chords(const Cell& c, Above above) {
    std::array<bool, 4> b{};
    for (int k = 0; k < 4; ++k) b[k] = above(c.v[k]);
    std::array<int, 4> partner{-1, -1, -1, -1};
    std::array<int, 4> crossed{};
    int n = 0;
    for (int k = 0; k < 4; ++k)
        if (b[k] != b[(k + 1) % 4]) crossed[n++] = k;
    if (n == 2) {
        partner[crossed[0]] = crossed[1];
        partner[crossed[1]] = crossed[0];
    } else if (n == 4) {
        // Saddle: the corners on the other side of the centre are cut off.
        const bool bc = above(c.centre);
        for (int k = 0; k < 4; ++k) {
            if (b[k] == bc) continue;
            const int before = (k + 3) % 4;
            partner[before] = k;
            partner[k] = before;
        }
    }
    return partner;
}

struct Segment {
    int64_t id[2];
    XY p[2];
};

std::vector<Polyline> join_segments(const std::vector<Segment>& segs) {
    std::unordered_map<int64_t, std::array<int, 2>> at;
    at.reserve(segs.size() * 2);
    for (int s = 0; s < static_cast<int>(segs.size()); ++s)
        for (int e = 0; e < 2; ++e) {
            auto [it, fresh] = at.try_emplace(segs[s].id[e], std::array<int, 2>{-1, -1});
            (it->second[0] < 0 ? it->second[0] : it->second[1]) = s;
        }
    std::vector<bool> used(segs.size(), false);
    auto next_segment = [&](int64_t id) {
        auto it = at.find(id);
        if (it == at.end()) return -1;
        for (int s : it->second)
            if (s >= 0 && !used[s]) return s;
        return -1;
    };
    std::vector<Polyline> lines;
    for (int s0 = 0; s0 < static_cast<int>(segs.size()); ++s0) {
        if (used[s0]) continue;
        used[s0] = true;
        std::deque<XY> pts{segs[s0].p[0], segs[s0].p[1]};
        const int64_t start_id = segs[s0].id[0];
        bool closed = false;
        for (int64_t id = segs[s0].id[1];;) {
            const int s = next_segment(id);
            if (s < 0) break;
            used[s] = true;
            const int end = segs[s].id[0] == id ? 1 : 0;
            id = segs[s].id[end];
            if (id == start_id) {
                closed = true;
                break;
            }
            pts.push_back(segs[s].p[end]);
        }
        if (!closed)
            for (int64_t id = start_id;;) {
                const int s = next_segment(id);
                if (s < 0) break;
                used[s] = true;
                const int end = segs[s].id[0] == id ? 1 : 0;
                id = segs[s].id[end];
                pts.push_front(segs[s].p[end]);
            }
        Polyline line;
        line.points.assign(pts.begin(), pts.end());
        line.closed = closed;
        if (closed) line.points.push_back(line.points.front());
        lines.push_back(std::move(line));
    }
    return lines;
}

// One point of a cell's boundary walk: a corner, or the crossing of a band bound on an edge.
struct BoundaryEvent {
    XY p;
    int bound = -1;  // -1 corner, 0 lower bound, 1 upper bound
    int edge = 0;
    int class_after = 0;  // 0 below, 1 inside, 2 above: the boundary from here to the next event
};

// A value equal to a level counts as below it, on both sides of that level, so neighbouring
// bands draw the same boundary; only the lowest band also takes values equal to its lower bound.
struct BandBounds {
    double lo, hi;
    bool lo_inclusive;
    bool above_lo(double v) const { return lo_inclusive ? v >= lo : v > lo; }
    bool above_hi(double v) const { return v > hi; }
    int of(double v) const { return above_lo(v) ? (above_hi(v) ? 2 : 1) : 0; }
};

// The part of a cell where lo <= z <= hi: walk the boundary counter-clockwise and, where it
// leaves the band, follow the chord of that bound to where it comes back.
void cell_band(const Cell& c, const BandBounds& band, PolygonSet& out) {
    std::array<BoundaryEvent, 12> ev{};
    int n = 0;
    std::array<std::array<int, 4>, 2> event_of{};
    for (auto& row : event_of) row.fill(-1);
    for (int k = 0; k < 4; ++k) {
        const int a = band.of(c.v[k]);
        const int b = band.of(c.v[(k + 1) % 4]);
        ev[n++] = BoundaryEvent{c.p[k], -1, k, a};
        if (a == b) continue;
        const double bounds[2] = {band.lo, band.hi};
        auto add = [&](int bound, int after) {
            event_of[bound][k] = n;
            ev[n++] = BoundaryEvent{edge_crossing(c, k, bounds[bound]), bound, k, after};
        };
        if (a < b) {
            if (a == 0) add(0, 1);
            if (b == 2) add(1, 2);
        } else {
            if (a == 2) add(1, 1);
            if (b == 0) add(0, 0);
        }
    }
    const std::array<std::array<int, 4>, 2> partner{chords(c, [&band](double v) { return band.above_lo(v); }),
                                                    chords(c, [&band](double v) { return band.above_hi(v); })};
    bool any_out = false, any_in = false;
    for (int e = 0; e < n; ++e) (ev[e].class_after == 1 ? any_in : any_out) = true;
    if (!any_in) return;
    if (!any_out) {
        for (int k = 0; k < 4; ++k) out.add_point(c.p[k]);
        out.close_ring();
        return;
    }
    std::array<bool, 12> visited{};
    for (int s = 0; s < n; ++s) {
        const int prev = (s + n - 1) % n;
        if (visited[s] || ev[s].class_after != 1 || ev[prev].class_after == 1) continue;
        int e = s;
        for (int guard = 0; guard < 2 * n; ++guard) {
            visited[e] = true;
            out.add_point(ev[e].p);
            if (ev[e].class_after == 1) {
                e = (e + 1) % n;
                continue;
            }
            // e left the band: jump along the chord to where the boundary re-enters it.
            const int to_edge = ev[e].bound >= 0 ? partner[ev[e].bound][ev[e].edge] : -1;
            const int to = to_edge >= 0 ? event_of[ev[e].bound][to_edge] : -1;
            if (to < 0 || to == s) break;
            e = to;
        }
        out.close_ring();
    }
}

// A run of whole cells, with every grid point along its long sides so that it meets the pieces
// of the neighbouring rows edge for edge.
void add_run(PolygonSet& out, std::span<const double> x, size_t j0, size_t j1, double y0, double y1) {
    for (size_t j = j0; j <= j1; ++j) out.add_point({x[j], y0});
    for (size_t j = j1 + 1; j-- > j0;) out.add_point({x[j], y1});
    out.close_ring();
}

// The segments of the cells in rows [row_begin, row_end), appended per level to `segs`.
void scan_rows(const GridRef& grid, size_t row_begin, size_t row_end, const std::vector<double>& sorted,
               const std::vector<size_t>& order, std::vector<std::vector<Segment>>& segs) {
    Cell c;
    const size_t cols = grid.cols();
    for (size_t i = row_begin; i < row_end; ++i) {
        const double* low = grid.z.data() + i * cols;
        const double* high = low + cols;
        for (size_t j = 0; j + 1 < cols; ++j) {
            // Most cells cross no level: find that from the corners before building the cell.
            const double vmin = std::min({low[j], low[j + 1], high[j], high[j + 1]});
            const double vmax = std::max({low[j], low[j + 1], high[j], high[j + 1]});
            auto first = std::lower_bound(sorted.begin(), sorted.end(), vmin);
            if (first == sorted.end() || *first > vmax || !load_cell(grid, i, j, c)) continue;
            for (auto it = first; it != sorted.end() && *it <= c.vmax; ++it) {
                const size_t index = order[static_cast<size_t>(it - sorted.begin())];
                const double level = *it;
                const auto partner = chords(c, [level](double v) { return v > level; });
                for (int k = 0; k < 4; ++k) {
                    const int m = partner[k];
                    if (m <= k) continue;
                    segs[index].push_back(Segment{{c.edge_id[k], c.edge_id[m]},
                                                  {edge_crossing(c, k, level), edge_crossing(c, m, level)}});
                }
            }
        }
    }
}

}  // namespace

std::vector<Polyline> contour_lines(const GridRef& grid, double level) {
    auto per_level = contour_lines(grid, std::span<const double>(&level, 1));
    return std::move(per_level.front());
}

std::vector<std::vector<Polyline>> contour_lines(const GridRef& grid, std::span<const double> levels) {
    std::vector<std::vector<Polyline>> out(levels.size());
    if (!grid.valid()) return out;
    // The finite levels in ascending order, so each cell finds the ones it crosses by bisection.
    std::vector<size_t> order;
    for (size_t k = 0; k < levels.size(); ++k)
        if (std::isfinite(levels[k])) order.push_back(k);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return levels[a] < levels[b]; });
    std::vector<double> sorted;
    for (size_t k : order) sorted.push_back(levels[k]);
    if (sorted.empty()) return out;

    // Bands of rows are scanned on the shared workers, and their segments joined level by level
    // in band order: the lines come out as a single pass over the rows would give them.
    const size_t cell_rows = grid.rows() - 1;
    const size_t bands = std::clamp<size_t>(cell_rows / kRowsPerBand, 1, kBandsPerThread * numerics::parallel_width());
    std::vector<std::vector<std::vector<Segment>>> band_segs(bands, std::vector<std::vector<Segment>>(levels.size()));
    numerics::parallel_for(bands, [&](size_t b) {
        scan_rows(grid, b * cell_rows / bands, (b + 1) * cell_rows / bands, sorted, order, band_segs[b]);
    });
    numerics::parallel_for(levels.size(), [&](size_t k) {
        std::vector<Segment> segs;
        for (auto& band : band_segs) segs.insert(segs.end(), band[k].begin(), band[k].end());
        out[k] = join_segments(segs);
    });
    return out;
}

std::vector<PolygonSet> contour_bands(const GridRef& grid, std::span<const double> levels) {
    if (levels.size() < 2) return {};
    std::vector<PolygonSet> bands(levels.size() - 1);
    if (!grid.valid()) return bands;
    const auto band_of = [&](double v) {  // the band (levels[k], levels[k + 1]] holding v
        auto it = std::lower_bound(levels.begin() + 1, levels.end(), v);
        return static_cast<long>(it - (levels.begin() + 1));
    };
    const long nb = static_cast<long>(bands.size());
    Cell c;
    for (size_t i = 0; i + 1 < grid.rows(); ++i) {
        long run_band = -1;
        size_t run_start = 0;
        const auto flush = [&](size_t j_end) {
            if (run_band >= 0)
                add_run(bands[static_cast<size_t>(run_band)], grid.x, run_start, j_end, grid.y[i], grid.y[i + 1]);
            run_band = -1;
        };
        for (size_t j = 0; j + 1 < grid.cols(); ++j) {
            if (!load_cell(grid, i, j, c) || c.vmax < levels.front() || c.vmin > levels.back()) {
                flush(j);
                continue;
            }
            const long b0 = std::max(0L, band_of(c.vmin));
            const long b1 = std::min(nb - 1, band_of(c.vmax));
            const bool whole = b0 == b1 && c.vmin >= levels.front() && c.vmax <= levels[b0 + 1];
            if (whole) {
                if (run_band != b0) {
                    flush(j);
                    run_band = b0;
                    run_start = j;
                }
                continue;
            }
            flush(j);
            for (long b = b0; b <= b1; ++b)
                cell_band(c, BandBounds{levels[b], levels[b + 1], b == 0}, bands[static_cast<size_t>(b)]);
        }
        flush(grid.cols() - 1);
    }
    for (PolygonSet& band : bands) band = merge_tiles(band);
    return bands;
}

}  // namespace velorim::figure
