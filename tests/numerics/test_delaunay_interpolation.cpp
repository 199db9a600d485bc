/*
 * Checks linear interpolation over a Delaunay triangulation of scattered points. The tests follow
 * the same path: construct from x and y, locate the queries, then interpolate z values at those
 * locations with a fill for queries outside the hull. Expected values come from a stored reference
 * or from a plane, which linear interpolation must reproduce whatever triangles are chosen. Point
 * sets that admit no triangle must fail in the constructor.
 */
#include "numerics/delaunay_interpolation.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using velorim::numerics::DelaunayInterpolation;

namespace {

struct Scattered {
    std::vector<double> x, y, z;
};

// Also reads "nan", which the fixture comparison takes as the mark of a query outside the hull.
double parse(const std::string& s) {
    double v = 0.0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// Rows "point,x,y,z" are the samples; rows "query,x,y,z" the reference interpolation.
void read_fixture(Scattered& points, Scattered& queries) {
    std::ifstream in(std::string(VELORIM_FIXTURES_DIR) + "/plot/delaunay_linear.csv");
    // Returns from this helper only; the caller's check on the number of points is what stops the
    // test when nothing was read.
    ASSERT_TRUE(in) << "fixture missing";
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::size_t start = 0;
        // Cuts the line at each comma; the last field has none after it and is added below the
        // loop. A row needs at least four fields because f[3] is read unconditionally.
        for (std::size_t c = line.find(','); c != std::string::npos; c = line.find(',', start)) {
            f.push_back(line.substr(start, c - start));
            start = c + 1;
        }
        f.push_back(line.substr(start));
        Scattered& dst = f[0] == "point" ? points : queries;
        dst.x.push_back(parse(f[1]));
        dst.y.push_back(parse(f[2]));
        dst.z.push_back(parse(f[3]));
    }
}

}  // namespace

TEST(DelaunayInterpolation, MatchesScipyLinearGriddata) {
    Scattered points, queries;
    read_fixture(points, queries);
    // Stops a truncated or missing fixture before the comparison loop, which would otherwise pass
    // over zero queries.
    ASSERT_EQ(points.x.size(), 40u);
    DelaunayInterpolation tri(points.x, points.y);
    const auto where = tri.locate(queries.x, queries.y);
    const auto z = tri.interpolate(where, points.z, std::nan(""));
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (std::isnan(queries.z[i]))
            EXPECT_TRUE(std::isnan(z[i])) << "query " << i << " should lie outside the hull";
        else
            EXPECT_NEAR(z[i], queries.z[i], 1e-12) << "query " << i;
    }
}

TEST(DelaunayInterpolation, ReproducesAPlaneAndFillsOnlyOutsideTheTriangle) {
    // One triangle covering half of the unit square: every query on or inside it (edges and
    // corners included) gets the plane's value, every other one the fill.
    const std::vector<double> x{0.0, 1.0, 0.0}, y{0.0, 0.0, 1.0};
    const auto plane = [](double a, double b) { return 2.0 * a - 3.0 * b + 1.0; };
    const std::vector<double> z{plane(0, 0), plane(1, 0), plane(0, 1)};
    DelaunayInterpolation tri(x, y);
    std::vector<double> qx, qy;
    const int n = 9;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Steps of 1/8 are exact in binary, so queries hit the corners and edges exactly. Of
            // the 81 points, the 45 with i + j ≤ 8 belong to the triangle and 36 get the fill.
            qx.push_back(j / double(n - 1));
            qy.push_back(i / double(n - 1));
        }
    // Over the unit square the plane runs from −2 to 3, so −99 cannot be mistaken for an
    // interpolated value.
    const auto values = tri.interpolate(tri.locate(qx, qy), z, -99.0);
    for (std::size_t k = 0; k < values.size(); ++k) {
        const bool inside = qx[k] + qy[k] <= 1.0 + 1e-12;
        EXPECT_NEAR(values[k], inside ? plane(qx[k], qy[k]) : -99.0, 1e-12)
            << "(" << qx[k] << ", " << qy[k] << ")";
    }
}

TEST(DelaunayInterpolation, RefusesPointSetsWithoutATriangle) {
    const double nan = std::nan("");
    const struct {
        const char* what;
        std::vector<double> x, y;
    } cases[] = {
        {"two points", {0.0, 1.0}, {0.0, 1.0}},
        {"collinear", {0.0, 1.0, 2.0, 3.0}, {1.0, 3.0, 5.0, 7.0}},
        {"one repeated point", {2.0, 2.0, 2.0}, {5.0, 5.0, 5.0}},
        {"vertical line", {4.0, 4.0, 4.0}, {0.0, 1.0, 2.0}},
        {"not a number", {0.0, 1.0, nan}, {0.0, 0.0, 1.0}},
    };
    for (const auto& c : cases) {
        try {
            // Construction alone must throw; the line after it is reached only when a bad set was
            // accepted.
            DelaunayInterpolation tri(c.x, c.y);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const velorim::Error& e) {
            // rfind with position 0 tests for a prefix, so the rest of the message is free to vary
            // with the cause.
            EXPECT_EQ(std::string(e.what()).rfind("Falha na interpolação: ", 0), 0u) << c.what;
        }
    }
}

TEST(DelaunayInterpolation, AwkwardButValidPointSetsStillReproduceAPlane) {
    // Measured data often sit on a regular grid (every cell's corners on one circle), repeat a
    // point, or lie almost on a line; a plane must come back exactly wherever a triangle exists.
    const auto plane = [](double a, double b) { return 0.5 * a - 2.0 * b + 3.0; };
    std::vector<double> gx, gy;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            gx.push_back(j * 0.5);
            gy.push_back(i * 0.25);
        }
    std::vector<double> dx = gx, dy = gy;
    // Repeats two existing grid points: (1, 1) then occurs three times and (2, 0.5) twice.
    dx.insert(dx.end(), {1.0, 1.0, 2.0});
    dy.insert(dy.end(), {1.0, 1.0, 0.5});
    const struct {
        const char* what;
        std::vector<double> x, y;
        bool covers_queries;  // every query lies inside the hull
    } cases[] = {
        {"regular grid", gx, gy, true},
        {"repeated points", dx, dy, true},
        {"almost a line", {0.0, 1.0, 2.0, 3.0, 1.5}, {0.0, 1.0, 2.0, 3.0, 1.5 + 1e-6}, false},
    };
    for (const auto& c : cases) {
        DelaunayInterpolation tri(c.x, c.y);
        std::vector<double> z;
        // Values follow the input order, duplicates included, since interpolate expects one z per
        // original point.
        for (std::size_t i = 0; i < c.x.size(); ++i) z.push_back(plane(c.x[i], c.y[i]));
        // The fourth query is the grid's outer corner. The last lies halfway up the sliver of
        // height 1e-6 in the nearly collinear set, and (2.2, 2.2) sits on that sliver's long edge,
        // where rounding may decide either way.
        const std::vector<double> qx{0.3, 1.7, 2.2, 4.5, 1.5}, qy{0.1, 0.8, 2.2, 2.25, 1.5 + 5e-7};
        const auto where = tri.locate(qx, qy);
        const auto values = tri.interpolate(where, z, std::nan(""));
        for (std::size_t k = 0; k < qx.size(); ++k) {
            if (c.covers_queries) {
                EXPECT_TRUE(where[k].inside) << c.what << " query " << k;
            }
            // For the sliver, queries may fall outside, so the plane is required only where a
            // triangle was found.
            if (where[k].inside) {
                EXPECT_NEAR(values[k], plane(qx[k], qy[k]), 1e-9) << c.what << " query " << k;
            }
        }
    }
}
