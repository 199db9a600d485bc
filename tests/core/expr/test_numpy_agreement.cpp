// Random expressions written under Python's grammar with numpy's arithmetic (fixture written by
// gen_numpy_expressions.py): the same text must give the same numbers here.
#include "core/expr/parser_engine.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using velorim::expr::ParserEngine;
using velorim::expr::Value;

// Reads a tab-separated fixture and checks that evaluating each expression gives the stored
// numbers. The first line holds the x samples after '=', and each later line holds an expression,
// a tab and the expected values, one per sample. NaN and infinities must match in kind and sign;
// finite values are compared with a tolerance.
double parse_value(const std::string& word) {
    if (word == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (word == "inf") return std::numeric_limits<double>::infinity();
    if (word == "-inf") return -std::numeric_limits<double>::infinity();
    return std::stod(word);
}

std::vector<double> parse_values(const std::string& text) {
    std::istringstream words(text);
    std::vector<double> values;
    for (std::string w; words >> w;) values.push_back(parse_value(w));
    return values;
}

TEST(NumpyAgreement, SameTextSameNumbers) {
    std::ifstream in(std::string(VELORIM_FIXTURES_DIR) + "/expr/numpy_expressions.tsv");
    ASSERT_TRUE(in) << "fixture missing";
    std::string header;
    std::getline(in, header);
    // Without an '=' in the header, npos + 1 wraps to 0 and the whole line is read as numbers.
    const Value x = Value::array(parse_values(header.substr(header.find('=') + 1)));
    const ParserEngine parser;
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        const std::string expression = line.substr(0, tab);
        const std::vector<double> expected = parse_values(line.substr(tab + 1));
        const Value v = parser.safe_evaluate_1d(parser.build_1d_function(expression), x);
        // An expression that does not depend on x may come back as a scalar, so it is repeated to
        // the length of x before comparing.
        const std::vector<double> got = v.is_scalar() ? std::vector<double>(x.size(), v.re[0]) : velorim::expr::real_part(v);
        ASSERT_EQ(got.size(), expected.size()) << expression;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const double e = expected[i];
            const double g = got[i];
            // EXPECT_NEAR cannot handle these: inf - inf is NaN, which fails any bound.
            if (std::isnan(e) || std::isinf(e)) {
                EXPECT_TRUE(std::isnan(e) ? std::isnan(g) : g == e) << expression << " at x=" << x.re[i] << ": " << g;
            } else {
                // The bound is relative above magnitude 1 and absolute below: 2e-6 for 2000, 1e-9
                // for 0.001.
                EXPECT_NEAR(g, e, 1e-9 * std::max(1.0, std::fabs(e))) << expression << " at x=" << x.re[i];
            }
        }
    }
}

}  // namespace
