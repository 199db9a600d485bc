// On a meshgrid what depends on x alone is computed once per column and what depends on y alone
// once per row: the values must be those of a sample-by-sample evaluation to the bit, and a
// grid that is not a meshgrid must never be taken for one.
#include "core/expr/parser_engine.h"
#include "core/expr/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using velorim::expr::ParserEngine;
using velorim::expr::Value;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// 37 rows and 83 columns: not square, so rows and columns cannot be mixed up unseen, and neither
// a whole number of vector lanes. x and y pass through 0 (log(x), 1/y), x holds a NaN and -0,
// y an infinity.
std::vector<double> axis_x() {
    std::vector<double> xs(83);
    for (std::size_t c = 0; c < xs.size(); ++c) xs[c] = -3.0 + 0.125 * static_cast<double>(c);
    xs[3] = kNaN;
    xs[8] = -0.0;
    return xs;
}

std::vector<double> axis_y() {
    std::vector<double> ys(37);
    for (std::size_t r = 0; r < ys.size(); ++r) ys[r] = -2.0 + 0.125 * static_cast<double>(r);
    ys[2] = kInf;
    return ys;
}

Value evaluate(const char* expression, const Value& x, const Value& y) {
    const ParserEngine parser;
    return parser.safe_evaluate_2d(parser.build_2d_function(expression, parser.parse_parameters("s=2")), x, y);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

const char* const kExpressions[] = {
    "exp(-(x**2+y**2)/(2*s**2))*cos(3*x)",  // an x-only factor times a part of both
    "sin(x)*sin(y)",                         // one-axis parts on both sides
    "cos(3*x)",                              // a result of x alone
    "tanh(y/s)+1",                           // a result of y alone
    "sin(2)*cos(x)+exp(1)*log(y+3)+pi",      // constants folded into one-axis parts
    "2*pi",                                  // a constant
    "x*y+y",                                 // nothing worth doing per axis
    "log(x)*y",                              // -inf and NaN from x <= 0
    "1/y+sin(x)",                            // inf at y = 0
    "abs(x)**1.5*cos(y)+y**x",               // powers of array bases, a zero among them
    "legendre(3, x/3)*bessel(1, y)",         // special functions
    "sph_harm(1, 2, x, 0.7)*sin(y)",         // a complex value of x alone
    "abs(sph_harm(1, 2, x, y))+sph_harm(0, 1, 0.5, y)",  // complex, both axes and y alone
    "sph_harm(1, 1, x, 0.3)",                // a complex result of x alone
    "x**2-3*x",                              // a result of x alone from cheap operations
    "exp(x)*y+sin(x*y)",                     // x alone and both, y read directly
};

// The same samples as one-dimensional arrays are evaluated sample by sample, element for element
// like any grid before; those values, checked against numpy elsewhere, are owed to the bit.
void expect_sample_by_sample(const char* expression, const Value& x, const Value& y) {
    SCOPED_TRACE(expression);
    const Value grid = evaluate(expression, x, y);
    const Value line = evaluate(expression, Value::array(std::vector<double>(x.re.begin(), x.re.end())),
                                Value::array(std::vector<double>(y.re.begin(), y.re.end())));
    ASSERT_EQ(grid.re.size(), line.re.size());
    ASSERT_EQ(grid.im.size(), line.im.size());
    if (!grid.is_scalar()) {
        ASSERT_EQ(grid.shape, x.shape);
    }
    for (std::size_t i = 0; i < grid.re.size(); ++i) {
        ASSERT_TRUE(same_bits(grid.re[i], line.re[i])) << i << ": " << grid.re[i] << " " << line.re[i];
        if (grid.is_complex()) {
            ASSERT_TRUE(same_bits(grid.im[i], line.im[i])) << i;
        }
    }
}

TEST(SeparableGrid, ValuesAreThoseOfTheSampleBySampleEvaluation) {
    const auto [x, y] = velorim::expr::meshgrid(axis_x(), axis_y());
    for (const char* expression : kExpressions) expect_sample_by_sample(expression, x, y);
}

// Rows that do not fit the meshgrid among rows that do: one element of x's second row changed,
// y not one value on its fifth and tenth rows, the last row of both moved.
TEST(SeparableGrid, RowsThatAreNoMeshgridAreComputedSampleBySample) {
    auto [x, y] = velorim::expr::meshgrid(axis_x(), axis_y());
    const std::size_t cols = x.shape[1];
    x.re[cols + 7] = 0.3;
    y.re[4 * cols + 60] = 5.0;
    y.re[9 * cols] = 7.0;  // the first element, where the per-row values are read
    for (std::size_t i = x.size() - cols; i < x.size(); ++i) {
        x.re[i] += 0.25;
        y.re[i] -= 0.5;
    }
    for (const char* expression : kExpressions) expect_sample_by_sample(expression, x, y);
}

TEST(SeparableGrid, OneAxisPartsAgreeWithLibm) {
    const std::vector<double> xs = axis_x();
    const std::vector<double> ys = axis_y();
    const auto [x, y] = velorim::expr::meshgrid(xs, ys);
    const Value product = evaluate("sin(x)*sin(y)", x, y);
    const Value gauss = evaluate("exp(-(x**2+y**2)/(2*s**2))*cos(3*x)", x, y);
    const Value wave = evaluate("cos(3*y)", x, y);
    ASSERT_EQ(product.shape, (std::vector<std::size_t>{ys.size(), xs.size()}));
    for (std::size_t r = 0; r < ys.size(); ++r) {
        for (std::size_t c = 0; c < xs.size(); ++c) {
            const std::size_t i = r * xs.size() + c;
            const double a = xs[c], b = ys[r];
            const double expected[] = {std::sin(a) * std::sin(b), std::exp(-(a * a + b * b) / 8) * std::cos(3 * a),
                                       std::cos(3 * b)};
            const double got[] = {product.re[i], gauss.re[i], wave.re[i]};
            for (std::size_t k = 0; k < 3; ++k) {
                if (std::isnan(expected[k])) {
                    EXPECT_TRUE(std::isnan(got[k])) << k << " at " << r << "," << c;
                } else {
                    EXPECT_NEAR(got[k], expected[k], 1e-15) << k << " at " << r << "," << c;
                }
            }
        }
    }
}

// A wrong fast path would give every row the first row's values (or every column the first
// column's): a grid with one different row or column must give that row's or column's values.
TEST(SeparableGrid, AGridThatIsNoMeshgridGivesItsOwnValues) {
    std::vector<double> xs(70), ys(6);
    for (std::size_t c = 0; c < xs.size(); ++c) xs[c] = 0.0625 * static_cast<double>(c) - 1.0;
    for (std::size_t r = 0; r < ys.size(); ++r) ys[r] = 0.5 * static_cast<double>(r) + 0.1;
    const std::size_t cols = xs.size();
    {
        auto [x, y] = velorim::expr::meshgrid(xs, ys);
        for (std::size_t c = 0; c < cols; ++c) x.re[cols + c] += 0.5;
        const Value v = evaluate("sin(x)*sin(y)", x, y);
        const Value cosine = evaluate("cos(3*x)", x, y);
        for (std::size_t c = 0; c < cols; ++c) {
            EXPECT_NEAR(v.re[cols + c], std::sin(xs[c] + 0.5) * std::sin(ys[1]), 1e-15) << c;
            EXPECT_NEAR(v.re[2 * cols + c], std::sin(xs[c]) * std::sin(ys[2]), 1e-15) << c;
            EXPECT_NEAR(cosine.re[cols + c], std::cos(3 * (xs[c] + 0.5)), 1e-15) << c;
        }
    }
    {
        auto [x, y] = velorim::expr::meshgrid(xs, ys);
        for (std::size_t r = 0; r < ys.size(); ++r) y.re[r * cols + 2] = -4.0;
        const Value v = evaluate("cos(3*y)", x, y);
        for (std::size_t r = 0; r < ys.size(); ++r) {
            EXPECT_NEAR(v.re[r * cols + 2], std::cos(-12.0), 1e-15) << r;
            EXPECT_NEAR(v.re[r * cols + 3], std::cos(3 * ys[r]), 1e-15) << r;
        }
    }
    {
        // x down the columns and y along the rows: the meshgrid transposed.
        auto [y, x] = velorim::expr::meshgrid(xs, ys);
        const Value v = evaluate("sin(x)*cos(y)", x, y);
        for (std::size_t r = 0; r < ys.size(); ++r) {
            for (std::size_t c = 0; c < cols; ++c) {
                EXPECT_NEAR(v.re[r * cols + c], std::sin(ys[r]) * std::cos(xs[c]), 1e-15) << r << "," << c;
            }
        }
    }
}

// Rows are compared bit for bit: -0 where the first row has 0 is another number to 1/sinh(x), and a
// difference in the first or last element of a row or of the grid still counts.
TEST(SeparableGrid, RowsAreComparedBitForBit) {
    const std::vector<double> xs = axis_x();  // -0 in column 8
    const std::vector<double> ys = axis_y();
    auto [x, y] = velorim::expr::meshgrid(xs, ys);
    const std::size_t cols = xs.size();
    x.re[5 * cols + 8] = 0.0;
    x.re[6 * cols] = 50.0;       // the first element of a row
    x.re[8 * cols - 1] = 100.0;  // the last element of a row
    y.re.back() += 1.0;
    const Value v = evaluate("cos(y)/sinh(x)", x, y);
    EXPECT_EQ(v.re[4 * cols + 8], -kInf);
    EXPECT_EQ(v.re[5 * cols + 8], kInf);
    EXPECT_NEAR(v.re[6 * cols] / (std::cos(ys[6]) / std::sinh(50.0)), 1.0, 1e-14);
    EXPECT_NEAR(v.re[8 * cols - 1] / (std::cos(ys[7]) / std::sinh(100.0)), 1.0, 1e-14);
    const Value w = evaluate("cos(3*y)", x, y);
    EXPECT_NEAR(w.re.back(), std::cos(3 * (ys.back() + 1.0)), 1e-15);
    EXPECT_NEAR(w.re[w.size() - 2], std::cos(3 * ys.back()), 1e-15);
}

}  // namespace
