// Long arrays are evaluated in pieces on the shared workers: the values must not depend on how
// many threads took part.
#include "base/worker_pool.h"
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

std::vector<double> samples(std::size_t n) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = -10.0 + 20.0 * static_cast<double>(i) / static_cast<double>(n - 1);
    v[n / 3] = std::numeric_limits<double>::quiet_NaN();
    v[n / 2] = std::numeric_limits<double>::infinity();
    return v;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

struct WorkerLimit {
    explicit WorkerLimit(std::size_t n) { velorim::numerics::limit_workers(n); }
    ~WorkerLimit() { velorim::numerics::limit_workers(std::numeric_limits<std::size_t>::max()); }
};

// Large freed arrays are kept for the next request of their size, so an evaluation may receive
// the storage of the previous one with its values still in it: a piece it failed to write would
// look right. Filling the kept blocks first makes such a piece show.
void spoil_recycled_blocks(std::size_t n) {
    std::vector<velorim::expr::Samples> held;
    for (int k = 0; k < 3; ++k) held.emplace_back(n, -1.25e300);
}

// The evaluation of `expression` on `x` with 1 thread, 2 threads and every worker.
std::vector<std::vector<double>> at_each_width(const char* expression, const std::vector<double>& x) {
    const ParserEngine parser;
    const auto f = parser.build_1d_function(expression);
    std::vector<std::vector<double>> results;
    for (const std::size_t workers : {std::size_t{0}, std::size_t{1}, std::numeric_limits<std::size_t>::max()}) {
        spoil_recycled_blocks(x.size());
        const WorkerLimit limit(workers);
        results.push_back(velorim::expr::real_part(parser.safe_evaluate_1d(f, Value::array(x))));
    }
    return results;
}

// The evaluation with 1 thread, which must equal those with 2 and with every worker bit for bit,
// and every element of it against libm through `reference` (the kernels are within 4 ulp of it):
// a piece left out or written twice shows there even when the threads agree.
template <class Reference>
void expect_widths_agree(const char* expression, const std::vector<double>& x, Reference reference, double tolerance,
                         std::vector<double>& one) {
    const auto widths = at_each_width(expression, x);
    one = widths[0];
    EXPECT_TRUE(same_bits(one, widths[1]));
    EXPECT_TRUE(same_bits(one, widths[2]));
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double expected = reference(x[i]);
        if (std::isnan(expected)) {
            ASSERT_TRUE(std::isnan(one[i])) << i;
        } else {
            ASSERT_NEAR(one[i], expected, tolerance * std::max(1.0, std::fabs(expected))) << i;
        }
    }
}

TEST(ParallelEvaluation, ValuesDoNotDependOnTheThreadCount) {
    const std::vector<double> x = samples(1'000'003);  // not a whole number of pieces or blocks
    std::vector<double> one;
    expect_widths_agree(
        "exp(-x**2)*cos(5*x)+x**3/1000+sqrt(x)+log(x)*sin(x)", x,
        [](double v) { return std::exp(-v * v) * std::cos(5 * v) + v * v * v / 1000 + std::sqrt(v) + std::log(v) * std::sin(v); },
        1e-12, one);
    EXPECT_TRUE(std::isnan(one[x.size() / 3]));
    EXPECT_TRUE(std::isnan(one[x.size() / 2]));  // sin(inf) is NaN
}

// Ten million samples: hundreds of pieces, so every worker takes many, in an order that changes
// from run to run.
TEST(ParallelEvaluation, TenMillionSamplesDoNotDependOnTheThreadCount) {
    const std::vector<double> x = samples(10'000'019);
    std::vector<double> one;
    expect_widths_agree("sin(x)*x+exp(-x**2)", x, [](double v) { return std::sin(v) * v + std::exp(-v * v); }, 1e-13, one);
}

// A meshgrid long enough to be cut into pieces, with a row that is no meshgrid (one element of
// x changed) among them: the values must not depend on the thread count, and must be those of
// the same samples evaluated as one-dimensional arrays, sample by sample.
TEST(ParallelEvaluation, MeshgridValuesDoNotDependOnTheThreadCount) {
    auto [x, y] = velorim::expr::meshgrid(samples(301), samples(300));
    x.re[200 * 301 + 5] = 0.5;
    const Value x_line = Value::array(std::vector<double>(x.re.begin(), x.re.end()));
    const Value y_line = Value::array(std::vector<double>(y.re.begin(), y.re.end()));
    const ParserEngine parser;
    for (const char* expression : {"exp(-(x**2+y**2)/8)*cos(3*x)", "sin(x)*sin(y)", "cos(3*x)+0*y", "sqrt(y)+log(y)"}) {
        SCOPED_TRACE(expression);
        const auto f = parser.build_2d_function(expression);
        const std::vector<double> line = velorim::expr::real_part(parser.safe_evaluate_2d(f, x_line, y_line));
        for (const std::size_t workers : {std::size_t{0}, std::numeric_limits<std::size_t>::max()}) {
            spoil_recycled_blocks(x.size());
            const WorkerLimit limit(workers);
            EXPECT_TRUE(same_bits(velorim::expr::real_part(parser.safe_evaluate_2d(f, x, y)), line)) << workers;
        }
    }
}

}  // namespace
