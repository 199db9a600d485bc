/*
 * Checks savgol_filter against stored reference cases, on a cubic that a third-order filter must
 * reproduce up to both ends, and on windows it must refuse.
 */
#include "numerics/savgol.h"

#include "base/error.h"
#include "reference_cases.h"

#include <gtest/gtest.h>

using velorim::numerics::savgol_filter;

TEST(Savgol, AgreesWithReference) {
    const auto cases = read_reference_cases("savgol_cases.txt");
    // With no cases the loop below would pass without testing anything.
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = savgol_filter(c.rows.at("y"), static_cast<std::size_t>(c.params.at("window")),
                                       static_cast<int>(c.params.at("order")));
        EXPECT_LT(scaled_difference(out, c.rows.at("expected")), 1e-9);
    }
}

TEST(Savgol, KeepsCubicsExactlyIncludingTheEnds) {
    std::vector<double> y;
    for (int i = 0; i < 30; ++i) y.push_back(0.5 * i * i * i - 3.0 * i + 7.0);
    const auto out = savgol_filter(y, 9, 3);
    for (std::size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(out[i], y[i], 1e-9 * std::abs(y.back())) << i;
}

TEST(Savgol, RejectsWindowsThatDoNotFit) {
    const std::vector<double> y(4, 1.0);
    EXPECT_THROW(savgol_filter(y, 5, 3), velorim::Error);
    // Four points would suffice for a cubic and fit the data, so it is the even width that is
    // refused.
    EXPECT_THROW(savgol_filter(y, 4, 3), velorim::Error);
    EXPECT_THROW(savgol_filter(y, 3, 3), velorim::Error);
}
