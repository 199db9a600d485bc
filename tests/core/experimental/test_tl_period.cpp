#include "core/experimental/averaging/tl_average.h"
#include "core/experimental/fitting/thermal_lens.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

using namespace velorim::experimental;

namespace {

struct Record {
    std::vector<double> x, y;
};

struct Chopper {
    double period = 0.0;   // seconds
    double tc = 0.0;       // seconds
    double theta = 0.0;
    double intensity = 1.0;
};

// The lens of a chopped excitation: it forms while the beam is on (first half of each period) and
// relaxes exponentially with time constant tc once the beam is off.
double chopper_intensity(const Chopper& c, double t) {
    const double phase = std::fmod(t, c.period);
    const double half = 0.5 * c.period;
    auto formed = [&](double on) { return on > 0.0 ? c.theta / (1.0 + 2.0 * c.tc / on) : 0.0; };
    const double lens = phase < half ? formed(phase) : formed(half) * std::exp(-(phase - half) / c.tc);
    return c.intensity * (1.0 - lens) * (1.0 - lens);
}

// Samples every dt from 0 for `cycles` periods, with Gaussian noise of `noise`·intensity.
Record sample(const Chopper& c, double cycles, double dt, double noise, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> jitter(0.0, noise * c.intensity);
    Record r;
    const auto n = static_cast<std::size_t>(std::floor(cycles * c.period / dt));
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) * dt;
        r.x.push_back(t);
        r.y.push_back(chopper_intensity(c, t) + (noise > 0.0 ? jitter(rng) : 0.0));
    }
    return r;
}

}  // namespace

TEST(CyclePeriod, FirstTruePeriodToAFractionOfASample) {
    struct Case {
        double cycles;
        double samples_per_period;
        double noise;
    };
    const std::vector<Case> cases = {
        {2.5, 37.3, 0.0},  {2.5, 37.3, 0.02}, {2.5, 411.7, 0.02}, {5, 37.3, 0.0},  {5, 37.3, 0.02},
        {19, 37.3, 0.0},   {19, 37.3, 0.02},  {21, 37.3, 0.0},    {21, 37.3, 0.02}, {30, 37.3, 0.0},
        {30, 52.61, 0.02}, {60, 37.3, 0.0},   {60, 37.3, 0.02},   {200, 37.3, 0.0}, {200, 23.77, 0.02},
    };
    const double dt = 1e-4;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cycles << " cycles of " << c.samples_per_period << " samples, noise "
                                        << c.noise);
        const Chopper chopper{c.samples_per_period * dt, c.samples_per_period * dt / 20.0, 0.3, 1.0};
        const Record r = sample(chopper, c.cycles, dt, c.noise, 7);
        const CycleAverage avg = average_tl_intra(r.x, r.y, std::nullopt, true);
        const double tolerance = c.cycles <= 5 ? 5e-3 : 1e-3;
        EXPECT_NEAR(avg.period / chopper.period, 1.0, tolerance);
        const auto whole = static_cast<std::size_t>(std::floor((r.x.back() - r.x.front()) / chopper.period));
        EXPECT_EQ(avg.n_cycles, whole);
    }
}

TEST(CyclePeriod, CyclesPlacedOnTheFractionalPeriodAverageToOneCycle) {
    // 60 cycles of 37.3 samples: cycles cut on a whole-sample period would drift by 0.3 samples a
    // cycle and smear the mean; on the fractional period each matches the sine.
    const double period = 37.3e-4;
    Record r;
    for (std::size_t i = 0; i < 60 * 373 / 10; ++i) {
        const double t = static_cast<double>(i) * 1e-4;
        r.x.push_back(t);
        r.y.push_back(2.0 + std::sin(2.0 * std::numbers::pi * t / period));
    }
    const CycleAverage avg = average_tl_intra(r.x, r.y, std::nullopt, false);
    double worst = 0.0;
    for (std::size_t j = 0; j < avg.t.size(); ++j)
        worst = std::max(worst, std::abs(avg.mean[j] - (2.0 + std::sin(2.0 * std::numbers::pi * avg.t[j] / period))));
    EXPECT_LT(worst, 0.01);  // linear interpolation between samples alone leaves 0.004
}

TEST(CyclePeriod, MeanDecayOfAFullyRelaxingChopperGivesTheLens) {
    // 50 % duty cycle, the lens fully relaxed before each opening. The record's own noise limits
    // tc: an ideal fit of every on-phase sample of the noisiest case has about a 7 % error.
    struct Case {
        double cycles;
        double noise;
        double theta_tolerance, tc_tolerance;
    };
    const std::vector<Case> cases = {
        {8, 0.02, 0.08, 0.25},
        {8, 0.005, 0.03, 0.08},
        {40, 0.02, 0.04, 0.12},
        {8, 0.0, 0.01, 0.02},
    };
    const double dt = 1e-4;
    const Chopper chopper{403.7 * dt, 0.002, 0.15, 1.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cycles << " cycles, noise " << c.noise);
        const Record r = sample(chopper, c.cycles, dt, c.noise, 20261221);
        const DecayAverage d = average_tl_decay(r.x, r.y, std::nullopt);
        const ThermalLensFit fit = fit_thermal_lens_robust(d.t, d.mean, "Lente Térmica (Shen)");
        EXPECT_NEAR(fit.params[1] / chopper.theta, 1.0, c.theta_tolerance) << "θ " << fit.params[1];
        EXPECT_NEAR(fit.params[2] / chopper.tc, 1.0, c.tc_tolerance) << "tc " << fit.params[2];
    }
}
