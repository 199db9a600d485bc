/*
 * Checks contour lines and filled contour bands on grids sampled from known formulas, random noise
 * and deliberately broken data. Lines are compared with the exact curve, such as a circle's radius
 * or a hyperbola's product. Bands are checked in two independent ways: the signed areas of their
 * rings must add up to the area of the grid, and points inside it must be wound around by exactly
 * one band. Both rely on outlines running counter-clockwise and holes clockwise, so that a hole
 * subtracts itself. Saddles, values lying exactly on a level, and NaN or infinite nodes get cases
 * of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "figure/contour_levels.h"
#include "figure/marching_squares.h"

namespace velorim::figure {
namespace {

// z is stored row by row with x running fastest: the value at (x[j], y[i]) is z[i * x.size() + j].
struct SampledGrid {
    std::vector<double> x, y, z;
    GridRef ref() const { return GridRef{x, y, z}; }
};

// Samples f at evenly spaced nodes, both ends included: 11 columns from 0 to 10 stand 1 apart.
// Each direction needs at least two nodes, because the step divides by the count less one. f is
// called once per node in storage order, so a random f fills the grid reproducibly from a seeded
// generator.
template <class F>
SampledGrid sample(size_t cols, size_t rows, double x0, double x1, double y0, double y1, F f) {
    SampledGrid g;
    for (size_t j = 0; j < cols; ++j) g.x.push_back(x0 + (x1 - x0) * static_cast<double>(j) / static_cast<double>(cols - 1));
    for (size_t i = 0; i < rows; ++i) g.y.push_back(y0 + (y1 - y0) * static_cast<double>(i) / static_cast<double>(rows - 1));
    for (double yy : g.y)
        for (double xx : g.x) g.z.push_back(f(xx, yy));
    return g;
}

// Signed area by the shoelace formula: positive for a counter-clockwise ring, negative for a
// clockwise one. Rings lie end to end in points, and ring_ends[k] is one past the last point of
// ring k. The unit square (0,0), (1,0), (1,1), (0,1) sums to 0 + 1 + 1 + 0 = 2, halved to 1.
double ring_area(const PolygonSet& s, size_t k) {
    const size_t begin = k == 0 ? 0 : s.ring_ends[k - 1], end = s.ring_ends[k];
    double a = 0.0;
    for (size_t p = begin; p < end; ++p) {
        const XY& u = s.points[p];
        // The last point is joined back to the first, so a ring need not repeat its starting
        // point.
        const XY& v = s.points[p + 1 == end ? begin : p + 1];
        a += u.x * v.y - v.x * u.y;
    }
    return 0.5 * a;
}

// Winding number of ring k around q: +1 inside an outline, -1 inside a hole.
int ring_winding(const PolygonSet& s, size_t k, XY q) {
    const size_t begin = k == 0 ? 0 : s.ring_ends[k - 1], end = s.ring_ends[k];
    int w = 0;
    for (size_t p = begin; p < end; ++p) {
        const XY& a = s.points[p];
        const XY& b = s.points[p + 1 == end ? begin : p + 1];
        // Positive when q lies to the left of the edge from a to b.
        const double side = (b.x - a.x) * (q.y - a.y) - (q.x - a.x) * (b.y - a.y);
        // One end of the height range is included and the other is not, so a vertex level with q
        // is not counted twice and horizontal edges never count. An upward edge left of q would
        // have q on its right and is ignored.
        if (a.y <= q.y && b.y > q.y && side > 0) ++w;
        if (a.y > q.y && b.y <= q.y && side < 0) --w;
    }
    return w;
}

// Summing over the rings makes a point in a hole come out as +1 − 1 = 0 and a point in the filled
// part as 1.
int band_winding(const PolygonSet& s, XY q) {
    int w = 0;
    for (size_t k = 0; k < s.ring_count(); ++k) w += ring_winding(s, k, q);
    return w;
}

TEST(ContourLines, XTimesYHasTwoBranchesAtEveryInnerLevel) {
    const auto g = sample(200, 200, -10, 10, -10, 10, [](double x, double y) { return x * y; });
    const auto levels = contour_levels(-100.0, 100.0, 20);
    ASSERT_EQ(levels.size(), 21u);
    for (double level : levels) {
        const auto lines = contour_lines(g.ref(), level);
        double length = 0.0;
        for (const auto& l : lines)
            for (size_t k = 1; k < l.points.size(); ++k)
                length += std::hypot(l.points[k].x - l.points[k - 1].x, l.points[k].y - l.points[k - 1].y);
        // The product reaches ±100 only at two opposite corners of the grid, so whatever is
        // returned there must have no length.
        if (std::abs(level) >= 100.0) {
            EXPECT_NEAR(length, 0.0, 1e-9) << level;
            continue;
        }
        if (level == 0.0) continue;  // the axes themselves: cut into pieces at the saddle
        // A hyperbola has one branch in each of two opposite quadrants: first and third for a
        // positive level, second and fourth for a negative one.
        EXPECT_EQ(lines.size(), 2u) << level;
        for (const auto& l : lines)
            for (const XY& p : l.points) EXPECT_NEAR(p.x * p.y, level, 0.05 + 0.01 * std::abs(level)) << level;
    }
}

TEST(ContourLines, CircleIsClosedAndRound) {
    const auto g = sample(81, 61, -2, 2, -1.5, 1.5, [](double x, double y) { return x * x + y * y; });
    const auto lines = contour_lines(g.ref(), 1.0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].closed);
    // The nodes stand 0.05 apart, and linear interpolation of a square over that step errs by at
    // most 0.05² / 4 ≈ 0.0006, well within the tolerance.
    for (const XY& p : lines[0].points) EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 2e-3);
}

TEST(ContourLines, SeveralLevelsAtOnceKeepTheirOrder) {
    // Levels in any order, repeated or not finite: each entry gets the circle of its own radius.
    const auto g = sample(81, 81, -2, 2, -2, 2, [](double x, double y) { return x * x + y * y; });
    const std::vector<double> levels{2.25, NAN, 0.25, 1.0, 0.25, 9.0};
    const auto per_level = contour_lines(g.ref(), levels);
    ASSERT_EQ(per_level.size(), levels.size());
    for (size_t k = 0; k < levels.size(); ++k) {
        // The field peaks at 2² + 2² = 8 in the corners, so level 9 is never reached. It and the
        // NaN must keep an empty entry, or the later results would shift to the wrong index.
        if (!std::isfinite(levels[k]) || levels[k] > 8.0) {
            EXPECT_TRUE(per_level[k].empty()) << k;
            continue;
        }
        ASSERT_EQ(per_level[k].size(), 1u) << k;
        EXPECT_TRUE(per_level[k][0].closed) << k;
        for (const XY& p : per_level[k][0].points) EXPECT_NEAR(std::hypot(p.x, p.y), std::sqrt(levels[k]), 4e-3) << k;
    }
}

TEST(ContourLines, SaddleIsResolvedByTheCentre) {
    // Corners (0,0)=1 (1,0)=0 (1,1)=1 (0,1)=0: the centre value decides which corners join.
    const struct {
        double high;
        double level;
        bool highs_joined;
    } cases[] = {{1.0, 0.4, true}, {1.0, 0.6, false}, {3.0, 1.4, true}, {3.0, 1.6, false}};
    for (const auto& c : cases) {
        // The centre is the mean of the corners, half of high: 0.5 or 1.5. A level below it, such
        // as 0.4, leaves the centre on the high side and joins the highs; 0.6 separates them.
        SampledGrid g{{0.0, 1.0}, {0.0, 1.0}, {c.high, 0.0, 0.0, c.high}};
        const auto lines = contour_lines(g.ref(), c.level);
        ASSERT_EQ(lines.size(), 2u);
        for (const auto& l : lines) {
            ASSERT_EQ(l.points.size(), 2u);
            // Each segment cuts off one corner; a joined pair of highs means the lows are cut off.
            const XY mid{0.5 * (l.points[0].x + l.points[1].x), 0.5 * (l.points[0].y + l.points[1].y)};
            // The low corners (1,0) and (0,1) are those with exactly one coordinate above one
            // half. With high 1 and level 0.4, one segment runs from (0.6, 0) to (1, 0.4); its
            // middle (0.8, 0.2) is next to (1,0).
            const bool cuts_low_corner = (mid.x > 0.5) != (mid.y > 0.5);
            EXPECT_EQ(cuts_low_corner, c.highs_joined) << c.level;
        }
    }
}

TEST(ContourBands, TileTheGridWithoutGapsOrOverlaps) {
    const struct {
        const char* name;
        double (*f)(double, double);
        int n;
    } cases[] = {
        {"sin*cos", [](double x, double y) { return std::sin(x) * std::cos(y); }, 50},
        {"peak with ring bands", [](double x, double y) { return std::exp(-(x * x + y * y) / 4.0); }, 7},
        {"saddles", [](double x, double y) { return std::sin(3 * x) * std::sin(3 * y); }, 4},
    };
    // A fixed seed repeats the same points on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    for (const auto& c : cases) {
        const auto g = sample(73, 51, -5, 5, -4, 3, c.f);
        double lo = INFINITY, hi = -INFINITY;
        for (double v : g.z) lo = std::min(lo, v), hi = std::max(hi, v);
        // The levels are asked for over the full range of the samples, since a value outside them
        // would belong to no band and leave a gap.
        const auto levels = contour_levels(lo, hi, c.n);
        const auto bands = contour_bands(g.ref(), levels);
        double area = 0.0;
        bool any_hole = false;
        for (const auto& b : bands)
            for (size_t k = 0; k < b.ring_count(); ++k) {
                const double a = ring_area(b, k);
                // Only a hole has negative area. The peak must produce one, or the test would not
                // exercise bands shaped like rings.
                any_hole = any_hole || a < 0.0;
                area += a;
            }
        EXPECT_NEAR(area, 10.0 * 7.0, 1e-9) << c.name;
        if (std::string(c.name) == "peak with ring bands") EXPECT_TRUE(any_hole);
        std::uniform_real_distribution<double> ux(-5, 5), uy(-4, 3);
        for (int s = 0; s < 200; ++s) {
            const XY q{ux(rng), uy(rng)};
            int covering = 0;
            for (const auto& b : bands) {
                const int w = band_winding(b, q);
                // A 2 would mean that a band overlaps itself, a negative number that a hole has no
                // outline around it. The sum over the bands then rules out gaps and overlaps
                // between them.
                EXPECT_TRUE(w == 0 || w == 1) << c.name;
                covering += w;
            }
            EXPECT_EQ(covering, 1) << c.name << " at " << q.x << "," << q.y;
        }
    }
}

TEST(ContourBands, RandomAndTiedGridsStillTile) {
    // Noise makes saddles everywhere; small integers put corners and whole cells exactly on levels.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> noise(0.0, 1.0);
    // Both ends are included, so the values are 0 to 3, exactly the levels of the "ties" case.
    // Each of its nodes therefore lies on a level.
    std::uniform_int_distribution<int> small(0, 3);
    const struct {
        const char* name;
        bool integers;
        std::vector<double> levels;
    } cases[] = {{"noise", false, {0.0, 0.25, 0.5, 0.75, 1.0}}, {"ties", true, {0.0, 1.0, 2.0, 3.0}}};
    for (const auto& c : cases) {
        auto g = sample(31, 23, 0, 30, 0, 22, [&](double, double) {
            return c.integers ? static_cast<double>(small(rng)) : noise(rng);
        });
        const auto bands = contour_bands(g.ref(), c.levels);
        double area = 0.0;
        for (const auto& b : bands)
            for (size_t k = 0; k < b.ring_count(); ++k) area += ring_area(b, k);
        // Equal values on a level must not be given to two bands or to none; either would move the
        // total away from 660.
        EXPECT_NEAR(area, 30.0 * 22.0, 1e-9) << c.name;
        std::uniform_real_distribution<double> ux(0, 30), uy(0, 22);
        for (int s = 0; s < 300; ++s) {
            const XY q{ux(rng), uy(rng)};
            int covering = 0;
            for (const auto& b : bands) covering += band_winding(b, q);
            EXPECT_EQ(covering, 1) << c.name << " at " << q.x << "," << q.y;
        }
    }
}

TEST(ContourBands, PointsOfALinearFieldLieInTheirOwnBand) {
    // The field runs from 0 to 10, the outer levels. Being linear, it is reproduced by
    // interpolation up to rounding, so the formula itself can say which band a point belongs to.
    const auto g = sample(9, 7, 0, 4, 0, 3, [](double x, double y) { return x + 2 * y; });
    const std::vector<double> levels{0, 1.5, 3, 4.5, 6, 7.5, 10};
    const auto bands = contour_bands(g.ref(), levels);
    for (double x = 0.05; x < 4; x += 0.37)
        for (double y = 0.05; y < 3; y += 0.29) {
            const double z = x + 2 * y;
            // A point on a level lies on the border of two bands, where rounding decides the side,
            // so it is skipped.
            if (std::any_of(levels.begin(), levels.end(), [z](double l) { return std::abs(z - l) < 1e-9; })) continue;
            for (size_t b = 0; b < bands.size(); ++b) {
                const bool in = band_winding(bands[b], {x, y}) == 1;
                EXPECT_EQ(in, z >= levels[b] && z <= levels[b + 1]) << x << "," << y << " band " << b;
            }
        }
}

TEST(ContourBands, MissingCellsAreLeftOut) {
    auto g = sample(11, 11, 0, 10, 0, 10, [](double x, double y) { return x + y; });
    // Row 5, column 5 with 11 nodes per row. The cells are 1 × 1, so four of them take 4 off the
    // area of 100.
    g.z[5 * 11 + 5] = NAN;  // the four cells around (5, 5)
    const auto bands = contour_bands(g.ref(), contour_levels(0.0, 20.0, 10));
    double area = 0.0;
    for (const auto& b : bands)
        for (size_t k = 0; k < b.ring_count(); ++k) area += ring_area(b, k);
    EXPECT_NEAR(area, 100.0 - 4.0, 1e-9);
    // The line x + y = 10 would pass straight through the missing node. Points on the rim of the
    // hole, 1 away from it, are allowed, hence 0.99.
    for (const auto& l : contour_lines(g.ref(), 10.0))
        for (const XY& p : l.points) EXPECT_FALSE(std::abs(p.x - 5) < 0.99 && std::abs(p.y - 5) < 0.99);
}

TEST(ContourBands, BadGridsGiveNothingAndDoNotHang) {
    const std::vector<double> one{1.0};
    // A single node spans no cell, so there is nothing to trace.
    EXPECT_TRUE(contour_lines(GridRef{one, one, one}, 1.0).empty());
    const auto nan = sample(30, 30, 0, 1, 0, 1, [](double, double) { return NAN; });
    EXPECT_TRUE(contour_lines(nan.ref(), 0.0).empty());
    // The bands may still be listed, but none may hold a ring.
    for (const auto& b : contour_bands(nan.ref(), std::vector<double>{0, 1})) EXPECT_EQ(b.ring_count(), 0u);
    // A crossing between +∞ and −∞ cannot be interpolated to a finite point, so no line may come
    // out.
    const auto inf = sample(30, 30, 0, 1, 0, 1, [](double x, double) { return x < 0.5 ? INFINITY : -INFINITY; });
    EXPECT_TRUE(contour_lines(inf.ref(), 0.0).empty());
    // The whole field sits on the level shared by the two bands. The unit square must be filled
    // once in total, whichever band takes it.
    const auto flat = sample(5, 5, 0, 1, 0, 1, [](double, double) { return 2.0; });
    const auto flat_bands = contour_bands(flat.ref(), std::vector<double>{1.0, 2.0, 3.0});
    double area = 0.0;
    for (const auto& b : flat_bands)
        for (size_t k = 0; k < b.ring_count(); ++k) area += ring_area(b, k);
    EXPECT_NEAR(area, 1.0, 1e-12);
}

}  // namespace
}  // namespace velorim::figure
