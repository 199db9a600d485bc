#include "numerics/simpson.h"

#include "reference_cases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <span>

using velorim::numerics::simpson;

TEST(Simpson, AgreesWithReference) {
    const auto cases = read_reference_cases("simpson_cases.txt");
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double expected = c.rows.at("expected")[0];
        EXPECT_NEAR(simpson(c.rows.at("x"), c.rows.at("y")), expected, 1e-9 * std::abs(expected));
    }
}

TEST(Simpson, ExactOnLowDegreePolynomials) {
    // Uneven spacing, both parities: exact up to degree 2 (the end correction too). Even
    // spacing and an odd count: exact for cubics as well.
    const std::vector<double> uneven = {0.0, 0.3, 1.1, 1.4, 2.6, 3.0, 3.2, 4.5, 5.0};
    const std::vector<double> even = {-2.0, -1.5, -1.0, -0.5, 0.0, 0.5, 1.0, 1.5, 2.0};
    struct Case {
        std::vector<double> x;
        std::size_t count;
        std::function<double(double)> f;
        std::function<double(double)> antiderivative;
    };
    const auto quad = [](double t) { return 3.0 * t * t - 2.0 * t + 0.5; };
    const auto quad_int = [](double t) { return t * t * t - t * t + 0.5 * t; };
    const auto cubic = [](double t) { return 4.0 * t * t * t - t * t + 2.0; };
    const auto cubic_int = [](double t) { return t * t * t * t - t * t * t / 3.0 + 2.0 * t; };
    const std::vector<Case> cases = {
        {uneven, 9, quad, quad_int}, {uneven, 8, quad, quad_int}, {uneven, 4, quad, quad_int},
        {uneven, 3, quad, quad_int}, {even, 9, cubic, cubic_int}, {even, 5, cubic, cubic_int},
    };
    for (const auto& c : cases) {
        const std::vector<double> x(c.x.begin(), c.x.begin() + static_cast<std::ptrdiff_t>(c.count));
        std::vector<double> y;
        for (const double t : x) y.push_back(c.f(t));
        const double exact = c.antiderivative(x.back()) - c.antiderivative(x.front());
        EXPECT_NEAR(simpson(x, y), exact, 1e-12 * std::abs(exact)) << "n = " << c.count;
    }
}

TEST(Simpson, SmallCounts) {
    EXPECT_EQ(simpson(std::vector<double>{0, 1, 2, 3}, std::vector<double>{1, 1, 1, 1}), 3.0);
    EXPECT_EQ(simpson(std::vector<double>{1, 3}, std::vector<double>{2, 4}), 6.0);
    EXPECT_EQ(simpson(std::vector<double>{1}, std::vector<double>{2}), 0.0);
    EXPECT_EQ(simpson(std::vector<double>{}, std::vector<double>{}), 0.0);
}

TEST(Simpson, RepeatedAbscissasStayFinite) {
    // Rounded x values repeat in real files; a straight line still integrates exactly.
    for (const std::vector<double>& x : {std::vector<double>{0, 1, 1, 2, 3, 3, 4}, std::vector<double>{0, 0, 1, 2, 2, 3},
                                         std::vector<double>{0, 1, 2, 2}}) {
        std::vector<double> y;
        for (const double t : x) y.push_back(2.0 * t + 1.0);
        const double b = x.back();
        EXPECT_DOUBLE_EQ(simpson(x, y), b * b + b) << x.size();
    }
}

TEST(Simpson, NearlyCoincidentAbscissasKeepTheNoiseSmall) {
    // y = 1 with ±0.1 % noise over [0, 3]: the integral is 3 within 3·0.001 for trapezoids, and
    // a rule that amplifies the noise tenfold is still sound. The parabola through the close pair
    // alone gives −330 at 1 µs.
    for (const double gap : {1e-6, 1e-4, 0.01, 0.05, 0.1}) {
        const std::vector<double> x = {0.0, gap, 1.0, 2.0, 3.0};
        const std::vector<double> y = {1.001, 0.999, 1.001, 0.999, 1.001};
        EXPECT_NEAR(simpson(x, y), 3.0, 1e-2) << "gap " << gap;
        // The even count routes the last interval through the end correction.
        const std::vector<double> xe = {0.0, 1.0, 2.0, 3.0 - gap, 3.0};
        const std::vector<double> ye = {1.001, 0.999, 1.001, 0.999, 1.001};
        EXPECT_NEAR(simpson(std::span(xe).first(4), std::span(ye).first(4)), 3.0 - gap, 1e-2) << "gap " << gap;
        const std::vector<double> xs = {0.0, 1.0, 2.0, 2.0 + gap};
        EXPECT_NEAR(simpson(xs, std::span(ye).first(4)), 2.0 + gap, 1e-2) << "end gap " << gap;
    }
}

TEST(Simpson, MovingOneAbscissaNeverMakesTheIntegralJump) {
    // ∫₀³ sin = 1 − cos 3. The sample at g slides from 0.5 to 0.005 by 1 % steps, through the
    // widths where the rule leaves the parabola for trapezoids (which differ by about 0.06 here).
    // Trapezoids on this grid err by at most Σh³/12 = 0.125; each 1 % step moves the integral by
    // far less than the two rules differ.
    const double exact = 1.0 - std::cos(3.0);
    double previous = std::nan("");
    for (double g = 0.5; g > 0.005; g /= 1.01) {
        const std::vector<double> x = {0.0, g, 1.0, 1.5, 2.0, 2.5, 3.0};
        std::vector<double> y;
        for (const double t : x) y.push_back(std::sin(t));
        const double value = simpson(x, y);
        EXPECT_NEAR(value, exact, 0.125) << "g " << g;
        if (!std::isnan(previous)) {
            EXPECT_LT(std::abs(value - previous), 4e-3) << "g " << g;
        }
        previous = value;
    }
}
