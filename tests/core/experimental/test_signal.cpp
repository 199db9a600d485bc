/*
 * Checks the engine's signal operations on inputs small enough to work out by hand: smoothing,
 * derivative, integrals, manual baseline and normalization. Expected values are mostly exact, so
 * they pin down the formula used as well as its rough result. Degenerate inputs get equal
 * attention, since some must come back unchanged and others must raise the library's Error. The
 * last test puts one non-finite sample through several operations and asks only for well-formed
 * output or that Error.
 */
#include "core/experimental/experimental_engine.h"
#include "core/experimental/signal/signal_ops.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using velorim::experimental::effective_smoothing_window;
using velorim::experimental::ExperimentalEngine;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Deterministic test signal: a rising line plus a sawtooth of 0 to 1.2. The sawtooth makes it drop
// in places, from 3.0 at i = 6 to 2.2 at i = 7, so smoothing has something to change.
std::vector<double> ramp_noise(std::size_t n) {
    std::vector<double> y;
    for (std::size_t i = 0; i < n; ++i) y.push_back(0.3 * static_cast<double>(i) + ((i * 7919) % 13) * 0.1);
    return y;
}

}  // namespace

TEST(Smoothing, WindowTable) {
    struct Case {
        long window;
        std::size_t n;
        long used;  // 0: y returned unchanged
    };
    // Even windows go up to the next odd number and small or negative ones up to 5. A window equal
    // to the record length disables smoothing: 11 over 11 samples gives 0, while 11 over 12 stays
    // 11. A longer window may shrink to fit, as 11 does to 9 over 10 samples.
    const std::vector<Case> cases = {
        {10, 100, 11}, {2, 100, 5}, {3, 100, 5}, {4, 100, 5}, {-8, 100, 5}, {11, 11, 0}, {11, 12, 11},
        {11, 10, 9},   {7, 5, 0},   {3, 5, 0},   {11, 6, 5},  {11, 4, 0},  {11, 2, 0},  {11, 1, 0}, {11, 0, 0},
    };
    ExperimentalEngine engine;
    for (const auto& c : cases) {
        SCOPED_TRACE("window " + std::to_string(c.window) + ", n " + std::to_string(c.n));
        EXPECT_EQ(effective_smoothing_window(c.window, c.n), c.used);
        const auto y = ramp_noise(c.n);
        const auto out = engine.smooth_data(y, c.window);
        ASSERT_EQ(out.size(), y.size());
        if (c.used == 0) {
            EXPECT_EQ(out, y);
        } else {
            // Guards against a window that is reported as used but never applied.
            EXPECT_NE(out, y);
        }
    }
}

TEST(Derivative, UnevenSecondOrderInsideFirstOrderAtEnds) {
    ExperimentalEngine engine;
    const std::vector<double> x = {0.0, 0.5, 2.0, 2.5, 4.0};
    std::vector<double> y;
    for (const double t : x) y.push_back(t * t);
    const auto [xs, dy] = engine.calculate_derivative(x, y);
    EXPECT_EQ(xs, x);
    // Inside, exact for a parabola; at the ends the one-sided slope.
    EXPECT_DOUBLE_EQ(dy[1], 1.0);
    // The steps are 1.5 and 0.5, with slopes 2.5 and 4.5 on either side. Weighting each slope by
    // the opposite step gives (2.5 * 0.5 + 4.5 * 1.5) / 2 = 4, whereas the plain difference across
    // both neighbours would give 3.
    EXPECT_DOUBLE_EQ(dy[2], 4.0);
    EXPECT_DOUBLE_EQ(dy[3], 5.0);
    EXPECT_DOUBLE_EQ(dy[0], 0.5);
    EXPECT_DOUBLE_EQ(dy[4], (16.0 - 6.25) / 1.5);
    EXPECT_THROW(engine.calculate_derivative(std::vector<double>{1.0}, std::vector<double>{1.0}), velorim::Error);
}

TEST(Integral, ConstantOverFourSamplesAndRunningIntegral) {
    ExperimentalEngine engine;
    // Four samples span three unit intervals, so the area is 3; summing the samples would give 4.
    EXPECT_EQ(engine.calculate_integral(std::vector<double>{0, 1, 2, 3}, std::vector<double>{1, 1, 1, 1}), 3.0);
    // Trapezoids over uneven steps: (2 + 4) / 2 * 1 = 3, then (4 + 0) / 2 * 2 = 4 more. The first
    // entry is 0, keeping the result as long as x.
    const auto running = engine.calculate_running_integral(std::vector<double>{0, 1, 3}, std::vector<double>{2, 4, 0});
    EXPECT_EQ(running, (std::vector<double>{0.0, 3.0, 7.0}));
}

TEST(ManualBaseline, OrderDoesNotMatterAndEndsAreFlat) {
    ExperimentalEngine engine;
    const std::vector<double> x = {-1.0, 0.0, 1.0, 2.5, 4.0, 9.0};
    const std::vector<std::pair<double, double>> left_to_right = {{0.0, 1.0}, {2.0, 3.0}, {4.0, -1.0}};
    const std::vector<std::pair<double, double>> right_to_left = {{4.0, -1.0}, {2.0, 3.0}, {0.0, 1.0}};
    const auto a = engine.compute_manual_baseline(x, left_to_right);
    EXPECT_EQ(a, engine.compute_manual_baseline(x, right_to_left));
    // Outside the points the nearest value is held. At x = 2.5, a quarter of the way from (2, 3)
    // to (4, -1), the line gives 3 - 0.25 * 4 = 2.
    EXPECT_EQ(a, (std::vector<double>{1.0, 1.0, 2.0, 2.0, -1.0, -1.0}));
    for (const auto& points : {std::vector<std::pair<double, double>>{{1.0, 2.0}}, std::vector<std::pair<double, double>>{}}) {
        try {
            engine.compute_manual_baseline(x, points);
            ADD_FAILURE();
        } catch (const velorim::Error& e) {
            // The text is compared exactly, so rewording the message means changing it here too.
            EXPECT_STREQ(e.what(), "São necessários ao menos 2 pontos para o baseline manual.");
        }
    }
    EXPECT_THROW(engine.compute_manual_baseline(x, {{kNaN, 1.0}, {2.0, 3.0}}), velorim::Error);
}

TEST(Normalization, RulesAndGuards) {
    ExperimentalEngine engine;
    const std::vector<double> x = {0, 1, 2, 3, 4};
    const std::vector<double> y = {1, -4, 2, 0, 1};
    const std::vector<double> flat(5, 2.0);
    // The divisor is the largest magnitude, here 4 from the sample -4, so the sign survives and
    // the peak can land on -1.
    EXPECT_EQ(engine.normalize(x, y, "Pico (máx = 1)"), (std::vector<double>{0.25, -1.0, 0.5, 0.0, 0.25}));
    EXPECT_EQ(engine.normalize(x, y, "Min-Max"), (std::vector<double>{5.0 / 6, 0.0, 1.0, 4.0 / 6, 5.0 / 6}));
    const auto z = engine.normalize(x, y, "Z-Score");
    double mean = 0.0;
    double var = 0.0;
    for (const double v : z) mean += v / 5.0;
    // Dividing by 5, the full count, matches a z-score built on the population deviation; the
    // sample deviation would give 0.8 here.
    for (const double v : z) var += (v - mean) * (v - mean) / 5.0;
    EXPECT_NEAR(mean, 0.0, 1e-15);
    EXPECT_NEAR(var, 1.0, 1e-14);
    // A negative area turns the signal upside down.
    const std::vector<double> negative = {-1, -2, -3, -2, -1};
    const double area = engine.calculate_integral(x, negative);
    EXPECT_LT(area, 0.0);
    EXPECT_EQ(engine.normalize(x, negative, "Área unitária")[2], -3.0 / area);
    EXPECT_EQ(engine.normalize(x, negative, "Area"), engine.normalize(x, negative, "Área"));
    // Zero range, zero deviation and zero peak leave nothing to divide by, so the input comes back
    // as it was, just as it does for "Nenhuma".
    for (const char* kind : {"Min-Max", "Z-Score", "Nenhuma", "Pico"}) {
        EXPECT_EQ(engine.normalize(x, kind == std::string("Pico") ? std::vector<double>(5, 0.0) : flat, kind),
                  kind == std::string("Pico") ? std::vector<double>(5, 0.0) : flat)
            << kind;
    }
    // The two halves cancel to an area of exactly 0, and the signal is returned unscaled.
    EXPECT_EQ(engine.normalize(std::vector<double>{0, 1, 2}, std::vector<double>{-1, 0, 1}, "Área"), (std::vector<double>{-1, 0, 1}));
}

TEST(SignalOps, NonFiniteInputNeverCrashes) {
    ExperimentalEngine engine;
    std::vector<double> x;
    for (int i = 0; i < 60; ++i) x.push_back(i);
    for (const double bad : {kNaN, kInf, -kInf}) {
        std::vector<double> y = ramp_noise(60);
        y[30] = bad;
        EXPECT_FALSE(std::isfinite(engine.calculate_integral(x, y)));
        EXPECT_FALSE(std::isfinite(engine.smooth_data(y, 11)[30]));
        // Either outcome is accepted for each method, a full-length result or the library's Error;
        // any other exception fails the test.
        for (const char* method : {"Linear  (ponto a ponto)", "Polinomial Grau 3", "ALS  (Asymmetric Least Squares)", "Mínimo Local"}) {
            SCOPED_TRACE(method);
            try {
                const auto out = engine.correct_baseline(x, y, method, 1e5);
                EXPECT_EQ(out.size(), y.size());
            } catch (const velorim::Error&) {
            }
        }
        EXPECT_EQ(engine.normalize(x, y, "Z-Score").size(), y.size());
    }
}
