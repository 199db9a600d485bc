/*
 * Pins down the numeric helpers behind the plots with small inputs whose results can be worked out
 * by hand: sample grids, line thinning, value ranges, row lookup and expression splitting. The
 * helpers are called directly with plain values, so the tests share no state and need no order.
 * Many cases sit right at a threshold, a tie or an empty input.
 */
#include "plot/sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace velorim::plot;

TEST(Sampling, LinspaceKeepsBothEnds) {
    const auto x = linspace(-3.0, 7.0, 6);
    EXPECT_EQ(x, (std::vector<double>{-3.0, -1.0, 1.0, 3.0, 5.0, 7.0}));
    // The last sample must be the end itself, not a sum of steps that rounding leaves beside 0.7.
    EXPECT_EQ(linspace(0.1, 0.7, 7).back(), 0.7);
    EXPECT_EQ(linspace(4.0, 9.0, 1), std::vector<double>{4.0});
    EXPECT_TRUE(linspace(4.0, 9.0, 0).empty());
}

TEST(Sampling, GridRowsFollowYAndColumnsFollowX) {
    const auto g = make_grid(0.0, 2.0, 10.0, 30.0, 3);
    ASSERT_EQ(g.xx.size(), 9u);
    // Row 2, column 1 is (x[1], y[2]).
    EXPECT_EQ(g.xx[2 * 3 + 1], 1.0);
    EXPECT_EQ(g.yy[2 * 3 + 1], 30.0);
}

TEST(Sampling, WignerSurfaceStride) {
    // The stride is n / 100 rounded down but at least 1, so 199 still gives 1 and 200 is the first
    // to give 2.
    const struct {
        std::size_t n, stride;
    } cases[] = {{50, 1}, {99, 1}, {100, 1}, {199, 1}, {200, 2}, {400, 4}};
    for (const auto& c : cases) EXPECT_EQ(wigner_stride(c.n), c.stride) << c.n;

    const auto all = strided_lines(50, wigner_stride(50));
    ASSERT_EQ(all.size(), 50u);
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], i);

    // Every 4th row of 400, and the last so the surface reaches the far edge.
    const auto every4 = strided_lines(400, wigner_stride(400));
    // Rows 0, 4, ..., 396 are 100 lines, and row 399 is the extra one.
    ASSERT_EQ(every4.size(), 101u);
    for (std::size_t i = 0; i + 1 < every4.size(); ++i) EXPECT_EQ(every4[i], 4 * i);
    EXPECT_EQ(every4.back(), 399u);
}

TEST(Sampling, OrdinarySurfaceKeepsAtMostFiftyEvenLines) {
    for (std::size_t n : {51u, 200u, 400u}) {
        const auto lines = evenly_sampled_lines(n, 50);
        ASSERT_EQ(lines.size(), 50u) << n;
        EXPECT_EQ(lines.front(), 0u);
        EXPECT_EQ(lines.back(), n - 1);
        // For n = 51 the ideal gap is 50 / 49, about 1.02, so a repeated line (gap 0) already
        // breaks the bound. A descending pair would wrap around in unsigned arithmetic and fail
        // too.
        const double ideal = double(n - 1) / 49.0;
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_LE(std::abs(double(lines[i] - lines[i - 1]) - ideal), 1.0) << n;
    }
    EXPECT_EQ(evenly_sampled_lines(30, 50).size(), 30u);
}

TEST(Sampling, FloorOffsetIsTwentyPercentOfTheSpanBelowTheMinimum) {
    // −1 − 0.2 · 2 = −1.4; a span of zero leaves the floor at the minimum.
    EXPECT_DOUBLE_EQ(floor_offset(-1.0, 1.0), -1.4);
    EXPECT_DOUBLE_EQ(floor_offset(2.0, 12.0), 0.0);
    EXPECT_DOUBLE_EQ(floor_offset(5.0, 5.0), 5.0);
}

TEST(Sampling, NearestRowPrefersTheLowerIndexOnTies) {
    const std::vector<double> y{-2.0, -1.0, 0.0, 1.0, 2.0};
    // 0.5 lies midway between rows 2 and 3 and takes 2. Values beyond the ends take the end row,
    // and NaN takes row 0.
    const struct {
        double value;
        std::size_t row;
    } cases[] = {{0.5, 2}, {-1.5, 0}, {0.6, 3}, {0.4, 2}, {1.5, 3}, {9.0, 4}, {-9.0, 0}, {std::nan(""), 0}};
    for (const auto& c : cases) EXPECT_EQ(nearest_row(y, c.value), c.row) << c.value;
}

TEST(Sampling, WignerArrowEnds) {
    // A positive limit is multiplied by 1.25 and a negative one by 0.8, so the end moves towards
    // larger values either way.
    EXPECT_DOUBLE_EQ(wigner_arrow_end(10.0), 12.5);
    EXPECT_DOUBLE_EQ(wigner_arrow_end(-5.0), -4.0);
    EXPECT_DOUBLE_EQ(wigner_arrow_end(0.0), 0.0);
}

TEST(Sampling, FieldGridSizesFollowTheResolution) {
    // Arrows are res / 10 but at least 20, streams res / 5 but at least 30, both rounded down: 209
    // gives 20 and 41.
    const struct {
        int res;
        std::size_t arrows, streams;
    } cases[] = {{50, 20, 30}, {200, 20, 40}, {209, 20, 41}, {400, 40, 80}, {1000, 100, 200}};
    for (const auto& c : cases) {
        EXPECT_EQ(vector_field_grid_size(c.res), c.arrows) << c.res;
        EXPECT_EQ(streamplot_grid_size(c.res), c.streams) << c.res;
    }
}

TEST(Sampling, FiniteRangeIgnoresGaps) {
    const double inf = INFINITY, nan = NAN;
    const auto [lo, hi] = finite_range(std::vector<double>{nan, 3.0, -inf, -2.0, inf, 7.5});
    EXPECT_EQ(lo, -2.0);
    EXPECT_EQ(hi, 7.5);
    // Without a finite value there is no range, which shows as NaN.
    EXPECT_TRUE(std::isnan(finite_range(std::vector<double>{nan, inf}).first));
}

TEST(Sampling, ExpressionListsAndFullTurns) {
    EXPECT_EQ(split_expressions(" sin(3*x) ; ;\tcos(x);"), (std::vector<std::string>{"sin(3*x)", "cos(x)"}));
    EXPECT_TRUE(split_expressions(" ; ").empty());
    const double pi = std::numbers::pi;
    EXPECT_TRUE(spans_full_turn(0.0, 2 * pi));
    EXPECT_TRUE(spans_full_turn(-pi, pi));
    // The tolerance lies between 5e-7 and 5e-6, and a range that runs backwards is no full turn.
    EXPECT_TRUE(spans_full_turn(0.0, 2 * pi + 5e-7));
    EXPECT_FALSE(spans_full_turn(0.0, 2 * pi + 5e-6));
    EXPECT_FALSE(spans_full_turn(0.0, pi));
    EXPECT_FALSE(spans_full_turn(2 * pi, 0.0));
}
