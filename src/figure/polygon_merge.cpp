/*
 * Cancels the edges that neighbouring tiles share and chains what remains into closed rings. A
 * first walk over the tiles leaves the directed edges that found no opposite twin, a second walk
 * recovers their coordinates into a map from start point to edge, and the last loop consumes that
 * map one ring at a time. Points are compared by bit pattern with no tolerance, so tiles that
 * differ in the last digit along a border stay separate.
 */
#include "figure/polygon_merge.h"

#include <bit>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace velorim::figure {
namespace {

struct PointKey {
    uint64_t x, y;
    bool operator==(const PointKey&) const = default;
};

PointKey key_of(XY p) {
    // +0.0 and -0.0 are one point.
    return {std::bit_cast<uint64_t>(p.x + 0.0), std::bit_cast<uint64_t>(p.y + 0.0)};
}

struct EdgeKey {
    PointKey a, b;
    bool operator==(const EdgeKey&) const = default;
};

// Doubles such as 1.0 and 2.0 differ only in their high bits, so mix folds those down into the low
// bits, which a table may pick its buckets by.
struct Hash {
    static uint64_t mix(uint64_t h) {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return h;
    }
    size_t operator()(const PointKey& k) const { return mix(k.x * 31 + mix(k.y)); }
    size_t operator()(const EdgeKey& k) const { return mix((*this)(k.a) * 131 + (*this)(k.b)); }
};

// Tests only horizontal and vertical runs, by exact equality; points along a slanted straight run
// are kept.
bool collinear_on_grid(XY a, XY b, XY c) { return (a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y); }

}  // namespace

PolygonSet merge_tiles(const PolygonSet& tiles) {
    // Edges walked both ways are inside the union; what is left is its outline.
    std::unordered_map<EdgeKey, bool, Hash> boundary;
    boundary.reserve(tiles.points.size());
    size_t begin = 0;
    for (size_t end : tiles.ring_ends) {
        for (size_t k = begin; k < end; ++k) {
            const XY a = tiles.points[k], b = tiles.points[k + 1 == end ? begin : k + 1];
            const PointKey ka = key_of(a), kb = key_of(b);
            // A repeated point makes an edge of no length, which would be its own twin, so it is
            // left out.
            if (ka == kb) continue;
            // Two counter-clockwise squares sharing a side walk it in opposite directions:
            // (1,0)→(1,1) in one removes (1,1)→(1,0) of the other, leaving six of their eight
            // edges.
            auto twin = boundary.find(EdgeKey{kb, ka});
            if (twin != boundary.end()) boundary.erase(twin);
            else boundary.emplace(EdgeKey{ka, kb}, true);
        }
        begin = end;
    }
    // Start point -> the outline edge leaving it (two where outlines touch at a corner).
    std::unordered_multimap<PointKey, std::pair<XY, XY>, Hash> from;
    from.reserve(boundary.size());
    std::unordered_map<EdgeKey, bool, Hash> used;
    for (size_t r = 0, b0 = 0; r < tiles.ring_ends.size(); b0 = tiles.ring_ends[r], ++r) {
        const size_t end = tiles.ring_ends[r];
        for (size_t k = b0; k < end; ++k) {
            const XY a = tiles.points[k], b = tiles.points[k + 1 == end ? b0 : k + 1];
            const EdgeKey e{key_of(a), key_of(b)};
            if (boundary.contains(e) && !used.contains(e)) {
                used.emplace(e, false);
                from.emplace(e.a, std::pair<XY, XY>{a, b});
            }
        }
    }
    PolygonSet out;
    std::vector<XY> ring;
    while (!from.empty()) {
        auto it = from.begin();
        const PointKey start = it->first;
        ring.clear();
        ring.push_back(it->second.first);
        XY next = it->second.second;
        from.erase(it);
        for (size_t guard = 0; guard <= boundary.size(); ++guard) {
            const PointKey k = key_of(next);
            // Back at the first point the ring is complete; the start is not pushed again because
            // rings close implicitly.
            if (k == start) break;
            ring.push_back(next);
            auto step = from.find(k);
            if (step == from.end()) break;
            next = step->second.second;
            from.erase(step);
        }
        // Drop the grid points in the middle of straight runs along grid lines.
        const size_t n = ring.size();
        if (n < 3) continue;
        const size_t before = out.points.size();
        for (size_t k = 0; k < n; ++k) {
            // Neighbours come from the unthinned ring and wrap round its ends, so dropping one
            // point never changes the test for the next, and the first point can be dropped too.
            const XY& p = ring[(k + n - 1) % n];
            const XY& q = ring[(k + 1) % n];
            if (!collinear_on_grid(p, ring[k], q)) out.add_point(ring[k]);
        }
        // Fewer than three corners enclose nothing, so the points just added are rolled back
        // before they can join the next ring.
        if (out.points.size() - before >= 3) out.close_ring();
        else out.points.resize(before);
    }
    return out;
}

}  // namespace velorim::figure
