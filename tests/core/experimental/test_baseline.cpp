#include "core/experimental/signal/baseline.h"
#include "core/experimental/experimental_engine.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>

using velorim::experimental::ExperimentalEngine;

namespace {

struct Signal {
    std::vector<double> x;
    std::vector<double> y;
};

// Two narrow peaks on a smooth background.
Signal peaks_on(double (*background)(double), std::size_t n = 400) {
    Signal s;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 100.0 + 2.5 * static_cast<double>(i);
        s.x.push_back(x);
        s.y.push_back(background(x) + 300.0 * std::exp(-std::pow((x - 400.0) / 6.0, 2)) + 150.0 * std::exp(-std::pow((x - 800.0) / 8.0, 2)));
    }
    return s;
}

double sloped(double x) { return 50.0 + 0.2 * x; }
double curved(double x) { return 50.0 + 0.2 * x - 4e-5 * x * x; }
double wavy(double x) { return 50.0 + 0.2 * x + 12.0 * std::sin(x / 90.0); }

}  // namespace

TEST(Baseline, KeyWordsDecideInOrder) {
    ExperimentalEngine engine;
    const Signal s = peaks_on(sloped);
    const auto linear = engine.correct_baseline(s.x, s.y, "Linear  (ponto a ponto)");
    EXPECT_EQ(engine.correct_baseline(s.x, s.y, "Linear ALS"), linear);
    EXPECT_EQ(engine.correct_baseline(s.x, s.y, "ALS Polinomial"), engine.correct_baseline(s.x, s.y, "Polinomial Grau 3"));
    EXPECT_EQ(engine.correct_baseline(s.x, s.y, "Mínimo ALS", 1e5), engine.correct_baseline(s.x, s.y, "ALS", 1e5));
    EXPECT_EQ(engine.correct_baseline(s.x, s.y, "nenhum método"), s.y);
    EXPECT_EQ(engine.correct_baseline(s.x, s.y, "linear"), s.y);
}

TEST(Baseline, EachMethodRemovesItsKindOfBackground) {
    ExperimentalEngine engine;
    // A straight line vanishes under the linear method.
    std::vector<double> x;
    std::vector<double> line;
    for (int i = 0; i < 50; ++i) {
        x.push_back(0.1 * i);
        line.push_back(3.0 - 2.0 * 0.1 * i);
    }
    for (const double v : engine.correct_baseline(x, line, "Linear  (ponto a ponto)")) EXPECT_NEAR(v, 0.0, 1e-12);

    const Signal s = peaks_on(curved);
    struct Case {
        const char* method;
        double tolerance;  // on the corrected signal away from the peaks
    };
    for (const Case c : {Case{"Polinomial Grau 3", 1e-6}, Case{"ALS  (Asymmetric Least Squares)", 3.0}, Case{"Mínimo Local", 6.0}}) {
        SCOPED_TRACE(c.method);
        const auto out = engine.correct_baseline(s.x, s.y, c.method, 1e5);
        for (std::size_t i = 0; i < s.x.size(); ++i) {
            if (std::abs(s.x[i] - 400.0) > 60.0 && std::abs(s.x[i] - 800.0) > 60.0) EXPECT_NEAR(out[i], 0.0, c.tolerance) << s.x[i];
        }
        const auto peak = static_cast<std::size_t>((400.0 - 100.0) / 2.5);
        EXPECT_NEAR(out[peak], 300.0, 12.0);
    }
}

TEST(Baseline, AlsNeedsThreeSamplesAndTheEnginePassesItsArguments) {
    ExperimentalEngine engine;
    EXPECT_THROW(engine._als_baseline(std::vector<double>{0, 1}, std::vector<double>{0, 1}), velorim::Error);
    const Signal s = peaks_on(sloped, 120);
    EXPECT_EQ(engine._als_baseline(s.x, s.y, 1e5, 0.01, 15), engine.correct_baseline(s.x, s.y, "ALS", 1e5));
    EXPECT_NE(engine._als_baseline(s.x, s.y, 1e5, 0.2, 3), engine.correct_baseline(s.x, s.y, "ALS", 1e5));
}

TEST(Baseline, LocalMinimumFallsBackToTheEnvelope) {
    // Unsorted x cannot carry a spline: the moving-minimum envelope is the baseline.
    const std::vector<double> x = {0, 2, 1, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<double> y = {5, 1, 4, 4, 9, 2, 6, 6, 3, 8};
    const auto base = velorim::experimental::local_minimum_baseline(x, y);
    EXPECT_EQ(base, (std::vector<double>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3}));
}

TEST(Baseline, LocalMinimumDoesNotDependOnTheUnitsOfY) {
    // The same record in counts, kilocounts or megacounts: the corrected peak is the known 300
    // (on a background known everywhere) in every unit, and the results agree once rescaled.
    const Signal s = peaks_on(wavy);
    const auto peak = static_cast<std::size_t>((400.0 - 100.0) / 2.5);
    const auto reference = velorim::experimental::correct_baseline(s.x, s.y, "Mínimo Local");
    // Away from the peaks the background, which no single cubic follows, is removed to within the
    // envelope's own lag (the moving minimum trails a slope of at most 0.334 by half its 50-unit
    // window, 8.4) and the spline's allowed scatter (about one hundredth of the envelope's span).
    for (std::size_t i = 0; i < s.x.size(); ++i) {
        if (std::abs(s.x[i] - 400.0) > 60.0 && std::abs(s.x[i] - 800.0) > 60.0) EXPECT_NEAR(reference[i], 0.0, 10.0) << s.x[i];
    }
    for (const double unit : {1e-9, 1e-3, 1.0, 1e3, 1e9}) {
        SCOPED_TRACE(unit);
        std::vector<double> y = s.y;
        for (double& v : y) v *= unit;
        const auto out = velorim::experimental::correct_baseline(s.x, y, "Mínimo Local");
        EXPECT_NEAR(out[peak] / unit, 300.0, 12.0);
        for (std::size_t i = 0; i < out.size(); i += 7) EXPECT_NEAR(out[i] / unit, reference[i], 1e-6 * 300.0) << s.x[i];
    }
}
