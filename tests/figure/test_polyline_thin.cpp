// Thinning a polyline for a raster stroke: the ends stay, kept vertices stand at least the step
// apart, and no dropped vertex lies farther than the step from the stroke, so the picture keeps
// its shape.
#include <gtest/gtest.h>

#include <QLineF>
#include <cmath>

#include "figure/polyline_thin.h"

using namespace velorim::figure;

namespace {

// Distance from `p` to the segment a–b.
double distance_to_segment(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0.0;
    return QLineF(p, a + t * d).length();
}

}  // namespace

TEST(PolylineThin, KeepsEndsSpacingAndShape) {
    // A circle of radius 40 px through 4000 vertices: ten per pixel of its length.
    std::vector<QPointF> circle;
    for (int i = 0; i <= 4000; ++i) {
        const double a = 2 * M_PI * i / 4000;
        circle.emplace_back(100 + 40 * std::cos(a), 100 + 40 * std::sin(a));
    }
    std::vector<QPointF> out;
    const auto& kept = thin_polyline(circle, 0.5, out);
    EXPECT_EQ(kept.front(), circle.front());
    EXPECT_EQ(kept.back(), circle.back());
    // 2π·40 ≈ 251 px at no less than 0.5 px apart: about 500 vertices, never more.
    EXPECT_LE(kept.size(), 504u);
    EXPECT_GE(kept.size(), 480u);
    for (std::size_t i = 1; i + 1 < kept.size(); ++i) {
        EXPECT_GE(QLineF(kept[i - 1], kept[i]).length(), 0.5 - 1e-12) << i;
    }
    // Every original vertex lies within a step of the thinned stroke.
    std::size_t k = 0;
    for (const QPointF& p : circle) {
        while (k + 2 < kept.size() && distance_to_segment(p, kept[k + 1], kept[k + 2]) <
                                          distance_to_segment(p, kept[k], kept[k + 1])) {
            ++k;
        }
        EXPECT_LE(distance_to_segment(p, kept[k], kept[k + 1]), 0.5);
    }
}

TEST(PolylineThin, SparseAndShortLinesStayWhole) {
    std::vector<QPointF> out;
    const std::vector<QPointF> sparse{{0, 0}, {3, 0}, {3, 4}, {10, 4}};
    EXPECT_EQ(thin_polyline(sparse, 0.5, out), sparse);
    const std::vector<QPointF> two{{0, 0}, {0.1, 0}};
    EXPECT_EQ(&thin_polyline(two, 0.5, out), &two);
}
