#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "figure/streamlines.h"

namespace velorim::figure {
namespace {

struct Field {
    std::vector<double> x, y, u, v, speed;
};

template <class F>
Field sample(size_t n, double lo, double hi, F f) {
    Field g;
    for (size_t k = 0; k < n; ++k) g.x.push_back(lo + (hi - lo) * static_cast<double>(k) / static_cast<double>(n - 1));
    g.y = g.x;
    for (double yy : g.y)
        for (double xx : g.x) {
            const auto [u, v] = f(xx, yy);
            g.u.push_back(u);
            g.v.push_back(v);
            g.speed.push_back(std::hypot(u, v));
        }
    return g;
}

std::vector<Streamline> lines_of(const Field& g, double density = 1.2) {
    StreamlineOptions opt;
    opt.density = density;
    return compute_streamlines(g.x, g.y, g.u, g.v, g.speed, opt);
}

TEST(Streamlines, RotationGivesCircles) {
    const auto g = sample(40, -3, 3, [](double x, double y) { return std::pair{y, -x}; });
    const auto lines = lines_of(g);
    ASSERT_FALSE(lines.empty());
    for (const auto& l : lines) {
        const double r0 = std::hypot(l.points.front().x, l.points.front().y);
        if (r0 < 0.5) continue;  // near the centre the grid is too coarse to judge
        for (const XY& p : l.points) EXPECT_NEAR(std::hypot(p.x, p.y), r0, 0.02 * r0);
        // Clockwise flow: the arrow points along (y, -x) at its place.
        const XY a = l.arrow_at;
        const double ra = std::hypot(a.x, a.y);
        EXPECT_GT((l.arrow_direction.x * a.y - l.arrow_direction.y * a.x) / ra, 0.9);
        ASSERT_EQ(l.values.size(), l.points.size());
        EXPECT_NEAR(l.values.front(), r0, 0.05 * r0);
    }
}

TEST(Streamlines, ZeroFieldGivesNoLineThere) {
    const auto zero = sample(30, -1, 1, [](double, double) { return std::pair{0.0, 0.0}; });
    EXPECT_TRUE(lines_of(zero).empty());
    // Flow only in the left half: nothing may run deep into the right half.
    const auto half = sample(30, -1, 1, [](double x, double) { return std::pair{x < 0 ? 0.0 : 0.0, x < 0 ? 1.0 : 0.0}; });
    const auto lines = lines_of(half);
    EXPECT_FALSE(lines.empty());
    for (const auto& l : lines)
        for (const XY& p : l.points) EXPECT_LT(p.x, 0.1);
}

TEST(Streamlines, BadFieldsDoNotCrashOrHang) {
    const auto nan = sample(20, -1, 1, [](double, double) { return std::pair{NAN, NAN}; });
    EXPECT_TRUE(lines_of(nan).empty());
    const auto inf = sample(20, -1, 1, [](double x, double) { return std::pair{x > 0 ? INFINITY : 1.0, 0.0}; });
    EXPECT_NO_THROW(lines_of(inf));
    const auto sink = sample(25, -1, 1, [](double x, double y) { return std::pair{-x, -y}; });
    EXPECT_FALSE(lines_of(sink, 3.0).empty());
    const std::vector<double> one{0.0};
    EXPECT_TRUE(compute_streamlines(one, one, one, one, {}, {}).empty());
    // A noisy field turns at every cell; the lines must still end, inside the domain.
    unsigned state = 5;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<double>((state >> 8) % 2001) / 1000.0 - 1.0;
    };
    const auto noisy = sample(30, -1, 1, [&](double, double) { return std::pair{next(), next()}; });
    for (const auto& l : lines_of(noisy, 2.0))
        for (const XY& p : l.points) EXPECT_TRUE(std::abs(p.x) <= 1.0 + 1e-12 && std::abs(p.y) <= 1.0 + 1e-12);
}

TEST(Streamlines, DensityBoundsHowManyLinesCrossTheDomain) {
    // A uniform flow to the right: one line per row of cells, so the count follows the density.
    const auto g = sample(20, 0, 1, [](double, double) { return std::pair{1.0, 0.0}; });
    for (double d : {0.5, 1.0, 2.0}) {
        const auto lines = lines_of(g, d);
        const double cells = 30.0 * d;
        EXPECT_NEAR(static_cast<double>(lines.size()), cells, 1.0) << d;
        for (const auto& l : lines) EXPECT_NEAR(l.points.back().x - l.points.front().x, 1.0, 1e-9) << d;
    }
}

}  // namespace
}  // namespace velorim::figure
