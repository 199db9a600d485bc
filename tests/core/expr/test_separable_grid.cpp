// On a meshgrid what depends on x alone is computed once per column and what depends on y alone
// once per row: the values must be those of a sample-by-sample evaluation to the bit, and a
// grid that is not a meshgrid must never be taken for one.
#include "core/expr/parser_engine.h"
#include "core/expr/separable_grid.h"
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

TEST(SeparableGrid, ValuesAreThoseOfTheSampleBySampleEvaluation) {
    const auto [x, y] = velorim::expr::meshgrid(axis_x(), axis_y());
    const std::size_t cols = x.shape[1];
    // One element of x's second row changed: the grid is no meshgrid, so it is evaluated sample
    // by sample, and every other element must come out the same.
    const std::size_t changed = cols + 7;
    Value broken = x;
    broken.re[changed] = 0.3;
    ASSERT_TRUE(velorim::expr::is_separable_meshgrid(x, y));
    ASSERT_FALSE(velorim::expr::is_separable_meshgrid(broken, y));

    const char* const expressions[] = {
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
        "x**2-3*x",                              // a result of x alone from cheap operations
    };
    for (const char* expression : expressions) {
        SCOPED_TRACE(expression);
        const Value fast = evaluate(expression, x, y);
        const Value full = evaluate(expression, broken, y);
        ASSERT_EQ(fast.shape, full.shape);
        ASSERT_EQ(fast.re.size(), full.re.size());
        ASSERT_EQ(fast.im.size(), full.im.size());
        for (std::size_t i = 0; i < fast.re.size(); ++i) {
            if (!fast.is_scalar() && i == changed) continue;
            ASSERT_TRUE(same_bits(fast.re[i], full.re[i])) << i << ": " << fast.re[i] << " " << full.re[i];
            if (fast.is_complex()) {
                ASSERT_TRUE(same_bits(fast.im[i], full.im[i])) << i;
            }
        }
    }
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

TEST(SeparableGrid, MeshgridsAreRecognisedBitForBit) {
    using velorim::expr::is_separable_meshgrid;
    const std::vector<double> xs = axis_x();  // with a NaN: equal to itself bit for bit
    const std::vector<double> ys = axis_y();
    const auto [x, y] = velorim::expr::meshgrid(xs, ys);
    EXPECT_TRUE(is_separable_meshgrid(x, y));

    Value zero_sign = x;  // -0 where the first row has 0: equal as numbers, not as bits
    zero_sign.re[5 * xs.size() + 8] = 0.0;
    EXPECT_FALSE(is_separable_meshgrid(zero_sign, y));

    Value last_element = y;  // the very last element differs
    last_element.re.back() += 1.0;
    EXPECT_FALSE(is_separable_meshgrid(x, last_element));

    const auto [row_x, row_y] = velorim::expr::meshgrid(xs, std::vector<double>{1.0});
    EXPECT_FALSE(is_separable_meshgrid(row_x, row_y));  // one row only
    EXPECT_FALSE(is_separable_meshgrid(Value::array(xs), Value::array(xs)));

    Value complex_x = x;
    complex_x.im.assign(x.size(), 0.0);
    EXPECT_FALSE(is_separable_meshgrid(complex_x, y));
    EXPECT_FALSE(is_separable_meshgrid(x, Value::grid(std::vector<double>(x.size(), 1.0), xs.size(), ys.size())));
}

}  // namespace
