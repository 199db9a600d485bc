#include "numerics/als_baseline.h"

#include "base/error.h"
#include "reference_cases.h"

#include <gtest/gtest.h>

#include <limits>

using velorim::numerics::als_baseline;

TEST(AlsBaseline, AgreesWithSparseReference) {
    const auto cases = read_reference_cases("als_cases.txt");
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& y = c.rows.at("y");
        const auto z = als_baseline(y, c.params.at("lam"), c.params.at("p"), static_cast<int>(c.params.at("niter")));
        std::vector<double> corrected(y.size());
        for (std::size_t i = 0; i < y.size(); ++i) corrected[i] = y[i] - z[i];
        EXPECT_LT(scaled_difference(corrected, c.rows.at("expected")), 1e-6);
    }
}

TEST(AlsBaseline, RecoversALinearBackgroundUnderPeaks) {
    // A straight line is in the penalty's null space, so with peaks above it the baseline
    // settles on the line itself.
    std::vector<double> y;
    for (int i = 0; i < 400; ++i) {
        const double x = i * 0.05;
        y.push_back(2.0 + 0.5 * x + 40.0 * std::exp(-(x - 8.0) * (x - 8.0) / 0.1) + 25.0 * std::exp(-(x - 14.0) * (x - 14.0) / 0.2));
    }
    const auto z = als_baseline(y, 1e5, 0.001, 15);
    for (int i = 0; i < 400; i += 37) EXPECT_NEAR(z[static_cast<std::size_t>(i)], 2.0 + 0.5 * i * 0.05, 0.3) << i;
}

TEST(AlsBaseline, LambdaBeyondTheExactRangeIsRefused) {
    // At λ = 1e15 the solve returns a baseline off by a fifth of the signal's span (against a
    // 60-digit solve of the same iteration); up to 1e9 it is exact to 1e-7.
    const std::vector<double> y(50, 1.0);
    for (const double lam : {-1.0, 1.0000001e9, 1e15, 1e20}) {
        try {
            als_baseline(y, lam, 0.01, 15);
            ADD_FAILURE() << "accepted lambda " << lam;
        } catch (const velorim::Error& e) {
            EXPECT_STREQ(e.what(), "O lambda do ALS deve estar entre 0 e 1e9; valores maiores tornam o baseline impreciso.");
        }
    }
    for (const double lam : {0.0, 1e9}) EXPECT_NO_THROW(als_baseline(y, lam, 0.01, 15)) << lam;
}

TEST(AlsBaseline, BadInputGivesErrorOrNaN) {
    EXPECT_THROW(als_baseline(std::vector<double>{1.0, 2.0}, 1e5, 0.01, 15), velorim::Error);
    EXPECT_THROW(als_baseline(std::vector<double>(10, 1.0), std::numeric_limits<double>::infinity(), 0.01, 15), velorim::Error);
    EXPECT_THROW(als_baseline(std::vector<double>(10, 1.0), std::numeric_limits<double>::quiet_NaN(), 0.01, 15), velorim::Error);
    std::vector<double> y(10, 1.0);
    y[4] = std::numeric_limits<double>::quiet_NaN();
    const auto z = als_baseline(y, 1e5, 0.01, 15);
    EXPECT_TRUE(std::isnan(z[0]));
}
