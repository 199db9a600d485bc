/*
 * Checks fit_smoothing_spline on repeatable noisy data: the residual must follow the smoothing
 * factor s, from interpolation at s = 0 to a single cubic at large s. Input that cannot be fitted
 * must give an empty result instead of a spline.
 */
#include "numerics/smoothing_spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using velorim::numerics::fit_smoothing_spline;

namespace {

std::vector<double> noisy_wave(const std::vector<double>& x, double amplitude) {
    std::vector<double> y;
    unsigned state = 12345;
    for (const double t : x) {
        // Unsigned arithmetic wraps, so the sequence is the same on each run; sixteen middle bits
        // are then mapped to ±amplitude/2.
        state = state * 1103515245u + 12345u;
        const double noise = (static_cast<double>((state >> 8) & 0xFFFF) / 65535.0 - 0.5) * amplitude;
        y.push_back(100.0 * std::sin(t) + 30.0 * std::cos(3.1 * t) + noise);
    }
    return y;
}

}  // namespace

TEST(SmoothingSpline, ResidualMeetsTheSmoothingFactor) {
    std::vector<double> x;
    // The jitter makes the spacing uneven but keeps x increasing: the smallest step, where i % 7
    // falls from 6 to 0, is 0.02 − 0.006 = 0.014.
    for (int i = 0; i < 500; ++i) x.push_back(0.02 * i + 0.001 * (i % 7));
    const auto y = noisy_wave(x, 4.0);
    for (const double s : {0.0, 50.0, 500.0, 5000.0, 1e9}) {
        SCOPED_TRACE(s);
        const auto fit = fit_smoothing_spline(x, y, s);
        ASSERT_TRUE(fit);
        double rss = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i) rss += std::pow(y[i] - fit->spline(x[i]), 2);
        EXPECT_NEAR(rss, fit->residual, 1e-6 * (1.0 + rss));
        // At most s (within the 0.1 % tolerance of the knot search), and close to s when the
        // least-squares cubic is not already good enough.
        EXPECT_LE(rss, s * 1.001 + 1e-6);
        if (s > 0.0 && s < 1e9) EXPECT_GT(rss, 0.99 * s);
    }
}

TEST(SmoothingSpline, LargeFactorGivesTheCubicAndZeroInterpolates) {
    std::vector<double> x;
    std::vector<double> y;
    for (int i = 0; i < 20; ++i) {
        x.push_back(i);
        y.push_back(0.1 * i * i * i - i + 4.0);
    }
    const auto cubic = fit_smoothing_spline(x, y, 1e-3);
    ASSERT_TRUE(cubic);
    // Eight knots are the two ends repeated four times each, so no interior knot was added.
    EXPECT_EQ(cubic->spline.knots.size(), 8u);
    EXPECT_NEAR(cubic->spline(7.5), 0.1 * 7.5 * 7.5 * 7.5 - 7.5 + 4.0, 1e-9);

    const auto wave = noisy_wave(x, 10.0);
    const auto interp = fit_smoothing_spline(x, wave, 0.0);
    ASSERT_TRUE(interp);
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(interp->spline(x[i]), wave[i], 1e-8 * 130.0);
}

TEST(SmoothingSpline, RefusesWhatItCannotFit) {
    const std::vector<double> four = {0, 1, 2, 3};
    // Three points cannot determine the four coefficients of a cubic.
    EXPECT_FALSE(fit_smoothing_spline(std::vector<double>{0, 1, 2}, std::vector<double>{0, 1, 2}, 1.0));
    // Here x steps back from 2 to 1, and the next case has no extent in x.
    EXPECT_FALSE(fit_smoothing_spline(std::vector<double>{0, 2, 1, 3}, four, 1.0));
    EXPECT_FALSE(fit_smoothing_spline(std::vector<double>{1, 1, 1, 1}, four, 1.0));
    EXPECT_FALSE(fit_smoothing_spline(four, std::vector<double>{0, std::numeric_limits<double>::quiet_NaN(), 1, 2}, 1.0));
}
