/*
 * Checks how scattered samples are spread onto a regular grid, and how vectors are scaled to unit
 * arrows. The samples come from linear functions, which linear interpolation over one triangle
 * reproduces, so each grid node has a known value. Nodes outside the triangle test the fill value:
 * the lowest sample for a surface, zero for a field.
 */
#include "plot/scattered_mesh.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velorim::plot;

namespace {

// Three samples of a plane covering only the lower-left half of their bounding box.
const std::vector<double> kX{0.0, 2.0, 0.0}, kY{0.0, 0.0, 1.0};
double plane(double x, double y) { return 5.0 + x - 4.0 * y; }

// The slanted edge runs from (2, 0) to (0, 1), where x / 2 + y = 1. Grid nodes fall right on it,
// and the tolerance counts them as inside despite rounding.
bool in_triangle(double x, double y) { return x / 2.0 + y <= 1.0 + 1e-9; }

}  // namespace

TEST(ScatteredMesh, SurfaceIsFlatAtTheLowestSampleOutsideTheTriangle) {
    const std::vector<double> z{plane(0, 0), plane(2, 0), plane(0, 1)};  // 5, 7, 1
    const auto mesh = interpolate_surface(kX, kY, z, 80);
    ASSERT_EQ(mesh.grid.cols(), 80u);
    ASSERT_EQ(mesh.grid.rows(), 80u);
    EXPECT_EQ(mesh.grid.x.front(), 0.0);
    EXPECT_EQ(mesh.grid.x.back(), 2.0);
    EXPECT_EQ(mesh.grid.y.back(), 1.0);
    for (std::size_t k = 0; k < mesh.z.size(); ++k) {
        const double x = mesh.grid.xx[k], y = mesh.grid.yy[k];
        EXPECT_NEAR(mesh.z[k], in_triangle(x, y) ? plane(x, y) : 1.0, 1e-9) << x << ", " << y;
    }
}

TEST(ScatteredMesh, FieldIsZeroOutsideTheHull) {
    // These v samples fit x + 4y: 0 at (0, 0), 2 at (2, 0) and 4 at (0, 1).
    const std::vector<double> u{1.0, 1.0, 1.0}, v{0.0, 2.0, 4.0};
    const auto mesh = interpolate_field(kX, kY, u, v, 60);
    ASSERT_EQ(mesh.u.size(), 3600u);
    for (std::size_t k = 0; k < mesh.u.size(); ++k) {
        const double x = mesh.grid.xx[k], y = mesh.grid.yy[k];
        if (in_triangle(x, y)) {
            EXPECT_NEAR(mesh.u[k], 1.0, 1e-9);
            EXPECT_NEAR(mesh.v[k], x + 4.0 * y, 1e-9);
        } else {
            EXPECT_EQ(mesh.u[k], 0.0);
            EXPECT_EQ(mesh.v[k], 0.0);
            EXPECT_EQ(mesh.speed[k], 0.0);
        }
    }
}

TEST(ScatteredMesh, InterpolationThatCannotBeSetUpIsAPortugueseError) {
    // The three points lie on the line y = x and span no triangle.
    const std::vector<double> x{0.0, 1.0, 2.0}, y{0.0, 1.0, 2.0}, z{1.0, 2.0, 3.0};
    EXPECT_THROW(interpolate_surface(x, y, z, 80), velorim::Error);
    EXPECT_THROW(interpolate_field(std::vector<double>{0.0, 1.0}, std::vector<double>{0.0, 1.0},
                                   std::vector<double>{1.0, 1.0}, std::vector<double>{1.0, 1.0}, 60),
                 velorim::Error);
}

TEST(ScatteredMesh, UnitArrowsHaveOneLengthAndAStillRowHasNone) {
    const std::vector<double> u{3.0, 0.0, -0.5}, v{4.0, 0.0, 0.0};
    const auto a = unit_arrows(u, v);
    EXPECT_DOUBLE_EQ(a.du[0], 0.6);
    EXPECT_DOUBLE_EQ(a.dv[0], 0.8);
    EXPECT_DOUBLE_EQ(a.colour[0], 5.0);
    // A zero vector has no direction to scale: it stays (0, 0), and its colour is 1 rather than
    // its length 0.
    EXPECT_EQ(a.du[1], 0.0);
    EXPECT_EQ(a.dv[1], 0.0);
    EXPECT_EQ(a.colour[1], 1.0);
    EXPECT_DOUBLE_EQ(a.du[2], -1.0);
    EXPECT_DOUBLE_EQ(a.colour[2], 0.5);
}
