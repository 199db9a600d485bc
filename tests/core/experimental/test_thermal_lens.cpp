/*
 * Tests the thermal-lens fits, which try a grid of starting points and keep the best result.
 * Synthetic transients with known parameters, some with repeatable noise, go in; the fitted
 * parameters, R², derived values and printed text are compared with what went in. A search can end
 * by quality, by a budget of work or, as a last resort, by the clock, and several tests switch off
 * or fake some of these to isolate one. The remaining tests cover samples before t = 0, the full
 * Shen geometry, and records that cannot be fitted.
 */
#include "core/experimental/fitting/models.h"
#include "core/experimental/fitting/thermal_lens.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <thread>
#include <vector>
#include "support/samples.h"

namespace ve = velorim::experimental;

namespace {

// As a limit, infinity is never exceeded, so it switches off the work budget or the clock.
constexpr double kUnlimited = std::numeric_limits<double>::infinity();

const char* const kRobustFailure =
    "Ajuste de Lente Térmica falhou em todos os pontos de partida.\nVerifique se os dados correspondem a um sinal I(t) de LT.";

using velorim::test_support::linspace;

using velorim::test_support::noise;

// Scales each sample by a factor near 1 that depends on its index alone, so the same record comes
// out on every run and a zero sample stays zero. The vector is taken by value, which leaves the
// caller's curve unchanged.
std::vector<double> with_noise(std::vector<double> y, double relative) {
    for (std::size_t i = 0; i < y.size(); ++i) y[i] *= 1.0 + relative * noise(i);
    return y;
}

// Keeps the map's own order, so comparing the result checks the order of the entries as well as
// their names.
std::vector<std::string> keys(const ve::DerivedMap& extra) {
    std::vector<std::string> names;
    for (const auto& entry : extra) names.push_back(entry.first);
    return names;
}

// The key must be present, because the lookup returns a null pointer for a missing one and this
// dereferences it at once. An entry holding text instead of a number makes std::get throw.
double number(const ve::DerivedMap& extra, const char* key) { return std::get<double>(*ve::find_derived(extra, key)); }

// A clock that counts its readings and advances by `step` seconds each time.
struct CountingClock {
    // Readings start at zero: with a step of 40 the first three are 0, 40 and 80. A step of 0
    // freezes time, so that only the number of readings is of interest.
    double step;
    int readings = 0;
    ve::MultiStartLimits limits() {
        ve::MultiStartLimits l;
        // The lambda holds a pointer to this object, so the clock must outlive the limits and stay
        // where it is while a fit uses them. Limits taken from the same clock share its counter.
        l.clock = [this] { return step * readings++; };
        return l;
    }
};

}  // namespace

// Sixteen combinations of θ and tc, each with 0.05 % noise, must come back within 1 %. At the
// largest tc, half the record, 2tc/t is still 1 at the last sample; the signal has then covered
// only half of θ, and the fit must infer the rest from the curve's shape.
TEST(ThermalLens, RobustFitRecoversThetaAndTcAcrossTheRecord) {
    const double record = 0.2;
    // The grid starts one step after zero because the model divides by t.
    const auto t = linspace(record / 500, record, 500);
    for (const double theta : {-0.4, -0.08, 0.05, 0.3}) {
        for (const double share : {0.01, 0.05, 0.2, 0.5}) {
            const double tc = share * record;
            SCOPED_TRACE(testing::Message() << "theta " << theta << " tc " << tc);
            const auto y = with_noise(ve::m_thermal_lens(t, 2.0, theta, tc), 5e-4);
            const auto fit = ve::fit_thermal_lens_robust(t, y, "Lente Térmica (Shen)");
            ASSERT_EQ(fit.params.size(), 3u);
            EXPECT_NEAR(fit.params[1], theta, 0.01 * std::abs(theta));
            EXPECT_NEAR(fit.params[2], tc, 0.01 * tc);
            EXPECT_EQ(fit.func.id(), ve::ModelId::thermal_lens);
        }
    }
}

TEST(ThermalLens, OffsetFormReachesTheBestOfTheFullSearch) {
    const auto t = linspace(0.2 / 300, 0.2, 300);
    for (const double theta : {0.1, -0.2}) {
        const auto y = with_noise(ve::m_thermal_lens_offset(t, 1.0, theta, 0.002, 0.01), 6e-3);
        ve::MultiStartLimits generous;
        // With the budget and the clock out of the way, only the quality threshold or the end of
        // the grid can stop the search.
        generous.work_budget = kUnlimited;
        generous.clock_limit_s = kUnlimited;
        const auto fit = ve::fit_thermal_lens_robust(t, y, "Lente Térmica + Offset", generous);
        ve::MultiStartLimits exhaustive = generous;
        // R² cannot exceed 1, so a threshold of 2 is out of reach and every start runs.
        exhaustive.stop_r2 = 2.0;
        const auto full = ve::fit_thermal_lens_robust(t, y, "Lente Térmica + Offset", exhaustive);
        // Confirms that the noise keeps even the best fit below the early-stop mark of 0.9985;
        // otherwise the two searches could differ simply because one stopped sooner.
        EXPECT_LT(full.r2, 0.9985);
        EXPECT_NEAR(fit.r2, full.r2, 1e-6);
        EXPECT_EQ(full.starts, 3u * 5u * 5u);  // every start of the 3 × 5 × 5 grid of I₀, θ, tc
    }
}

TEST(ThermalLens, SearchEndsAtTheFirstStartAboveTheThreshold) {
    const auto t = linspace(0.2 / 400, 0.2, 400);
    const auto y = ve::m_thermal_lens_offset(t, 1.0, 0.1, 0.002, 0.01);
    // The frozen clock can never run out here and serves only to count how many starts were
    // finished.
    CountingClock clock{0.0};
    const auto fit = ve::fit_thermal_lens_robust(t, y, "Lente Térmica + Offset", clock.limits());
    EXPECT_GT(fit.r2, 0.9985);
    EXPECT_EQ(clock.readings, 2);  // the start of the search and its first successful start
    EXPECT_EQ(fit.starts, 1u);
}

TEST(ThermalLens, WorkNotTimeDecidesWhichStartsCount) {
    const auto t = linspace(0.2 / 400, 0.2, 400);
    const auto y = with_noise(ve::m_thermal_lens_offset(t, 1.0, 0.1, 0.002, 0.01), 5e-3);
    // A budget that the first start alone spends: the search ends there, however fast the clock.
    for (const double step : {0.0, 1.5}) {
        CountingClock clock{step};
        ve::MultiStartLimits limits = clock.limits();
        limits.work_budget = 1.0;
        const auto fit = ve::fit_thermal_lens_robust(t, y, "Lente Térmica + Offset", limits);
        // Together with the missing clock_stop_s below, this rules out the other two reasons to
        // stop: the fit was not good enough, and the clock did not fire. Only the budget remains.
        EXPECT_LT(fit.r2, 0.9985);
        EXPECT_EQ(clock.readings, 2);  // the start of the search and its first start
        EXPECT_EQ(fit.starts, 1u);
        EXPECT_EQ(ve::find_derived(fit.extra, "clock_stop_s"), nullptr);
    }
    // With the default budget a slow clock changes nothing until its last-resort limit.
    CountingClock slow{0.3};  // 75 starts stay below the 30 s limit
    // Even if all 75 starts run, the last reading is 75 · 0.3 = 22.5 s, so the slow clock must
    // give exactly the same parameters as the real one.
    const auto counted = ve::fit_thermal_lens_robust(t, y, "Lente Térmica + Offset", slow.limits());
    const auto unclocked = ve::fit_thermal_lens_robust(t, y, "Lente Térmica + Offset");
    EXPECT_EQ(counted.params, unclocked.params);
    // More than three readings show that the default budget let the search go well past its first
    // start; otherwise the equality above would prove little.
    EXPECT_GT(slow.readings, 3);
}

TEST(ThermalLens, TheClockIsALastResortAndSaysWhenItFired) {
    const auto t = linspace(0.2 / 400, 0.2, 400);
    const auto y = with_noise(ve::m_thermal_lens_offset(t, 1.0, 0.1, 0.002, 0.01), 5e-3);
    CountingClock clock{40.0};  // every start seems to take 40 s
    // The readings are 0 at the beginning and 40 after the first start. That is beyond the 30 s
    // limit, so the search ends with the result it has and records the 40 s.
    const auto fit = ve::fit_thermal_lens_robust(t, y, "Lente Térmica + Offset", clock.limits());
    EXPECT_EQ(clock.readings, 2);
    EXPECT_EQ(number(fit.extra, "clock_stop_s"), 40.0);
    const std::string text = ve::format_tl_result(fit.params, fit.r2, "Lente Térmica + Offset", fit.extra);
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "  (busca interrompida pelo relógio após 40.0 s)");
    // A fresh clock is needed because the old one would go on counting from 2 and spoil the check
    // on the number of readings.
    CountingClock full_clock{40.0};
    const auto full = ve::fit_shen_full(t, y, 1.0, std::nullopt, 1.0, std::nullopt, full_clock.limits());
    EXPECT_EQ(full_clock.readings, 2);
    EXPECT_EQ(number(full.extra, "clock_stop_s"), 40.0);
}

TEST(ThermalLens, ParallelFitsOfOneRecordAgreeBitForBit) {
    // Eight fits of one 3e5-sample record at once, as a batch on a loaded machine runs them. The
    // budget, a sixteenth of the default to keep the test short, ends each search mid-grid.
    const auto t = linspace(0.2 / 300000, 0.2, 300000);
    auto y = ve::m_thermal_lens_offset(t, 1.0, 0.1, 0.002, 0.01);
    // The noise is added here rather than scaled, and it depends only on the index, so all eight
    // fits see the same record.
    for (std::size_t i = 0; i < y.size(); ++i) y[i] += 5e-3 * noise(i);
    ve::MultiStartLimits limits;
    limits.work_budget = ve::kThermalLensWorkBudget / 16.0;
    limits.clock_limit_s = kUnlimited;  // the machine's load must not decide this test
    // One slot per thread is created before any thread starts. Each thread writes only its own
    // slot, so no lock is needed, but the vector must not be resized while they run.
    std::vector<std::optional<ve::ThermalLensFit>> results(8);
    std::vector<std::thread> runs;
    // r refers to the vector's element and not to a loop copy, so capturing it by reference stays
    // valid after the iteration ends.
    for (auto& r : results) runs.emplace_back([&] { r = ve::fit_thermal_lens_robust(t, y, "Lente Térmica + Offset", limits); });
    // All threads must be joined before the slots are read.
    for (auto& run : runs) run.join();
    std::vector<ve::ThermalLensFit> fits;
    for (auto& r : results) fits.push_back(std::move(*r));
    for (std::size_t k = 1; k < fits.size(); ++k) {
        EXPECT_EQ(fits[k].params, fits[0].params) << k;  // vector equality: bit for bit
        EXPECT_EQ(fits[k].r2, fits[0].r2) << k;
    }
}

TEST(ThermalLens, SamplesBeforeTheTriggerAreLeftOutAndCounted) {
    // A pre-trigger stretch at the full intensity, then the transient from t = 0.
    struct Case {
        std::size_t before;
        // Null means that no note is expected, in which case the text ends with the intensity
        // ratio. The note uses the singular for one sample and the plural for more.
        const char* note;
    };
    for (const Case c : {Case{0, nullptr}, Case{1, "  (1 amostra com t < 0 ignorada)"},
                         Case{100, "  (100 amostras com t < 0 ignoradas)"}}) {
        SCOPED_TRACE(c.before);
        std::vector<double> t, y;
        // Counting down keeps the times ascending: 100 samples run from −0.05 to −0.0005. The
        // model has a pole at t = −2tc = −0.004, inside this stretch, so fitting these samples
        // along with the rest would wreck the result.
        for (std::size_t i = c.before; i > 0; --i) {
            t.push_back(-0.0005 * static_cast<double>(i));
            y.push_back(1.0 + 1e-3 * noise(i));
        }
        // The transient begins at exactly t = 0, and that sample must not be counted among those
        // left out.
        const auto after = linspace(0.0, 0.2, 400);
        const auto transient = ve::m_thermal_lens(after, 1.0, 0.1, 0.002);
        t.insert(t.end(), after.begin(), after.end());
        y.insert(y.end(), transient.begin(), transient.end());
        const auto fit = ve::fit_thermal_lens_robust(t, y, "Lente Térmica (Shen)");
        // Only the samples before the trigger carry noise, so a match this close is possible only
        // if they had no say in the fit.
        EXPECT_NEAR(fit.params[1], 0.1, 1e-6);
        EXPECT_NEAR(fit.params[2], 0.002, 1e-8);
        EXPECT_GT(fit.r2, 0.999999);
        const auto full = ve::fit_shen_full(t, y, 1.0);
        // The data come from the simpler formula, which the full Shen model can follow only
        // approximately; hence the looser bound and no check of its parameters.
        EXPECT_GT(full.r2, 0.99);
        const std::string text = ve::format_tl_result(fit.params, fit.r2, "Lente Térmica (Shen)", fit.extra);
        const std::string last = text.substr(text.rfind('\n') + 1);
        if (c.note) {
            EXPECT_EQ(last, c.note);
            EXPECT_EQ(number(fit.extra, "ignored_t_lt_0"), static_cast<double>(c.before));
            EXPECT_EQ(number(full.extra, "ignored_t_lt_0"), static_cast<double>(c.before));
            EXPECT_NEAR(number(fit.extra, "I_0"), 1.0, 1e-6);  // the model at t = 0, not across the pole
        } else {
            // rfind with start position 0 tests whether the line begins with this text.
            EXPECT_EQ(last.rfind("  I(∞)/I(0) = ", 0), 0u);
            EXPECT_EQ(ve::find_derived(fit.extra, "ignored_t_lt_0"), nullptr);
        }
    }
    // Leaving out the negative times empties this record, and both fits must then throw.
    const std::vector<double> early = {-3, -2, -1}, level = {1, 1, 1};
    EXPECT_THROW(ve::fit_thermal_lens_robust(early, level), velorim::Error);
    EXPECT_THROW(ve::fit_shen_full(early, level), velorim::Error);
}

TEST(ThermalLens, EquationDerivedMapAndText) {
    const auto t = linspace(0.2 / 400, 0.2, 400);
    const auto simple = ve::fit_thermal_lens_robust(t, ve::m_thermal_lens(t, 1.0, 0.1, 0.002), "Lente Térmica (Shen)");
    EXPECT_EQ(simple.equation, "I(t) = 1.0000e+00 · [1 − 0.1000 / (1 + 2·2.0000e-03/t)]²");
    EXPECT_EQ(keys(simple.extra), (std::vector<std::string>{"I_0", "I_inf", "Irel", "theta", "tc", "model", "eq"}));
    EXPECT_EQ(std::get<std::string>(*ve::find_derived(simple.extra, "model")), "Lente Térmica (Shen)");
    // I_0 is the model at the first sample, not the fitted amplitude. At t = 0.0005, 2tc/t is 8,
    // so the value is (1 − 0.1/9)², about 0.978, rather than 1.
    EXPECT_NEAR(number(simple.extra, "I_0"), ve::m_thermal_lens(std::vector<double>{t.front()}, 1.0, 0.1, 0.002)[0], 1e-9);
    EXPECT_NEAR(number(simple.extra, "Irel"), number(simple.extra, "I_inf") / number(simple.extra, "I_0"), 1e-15);

    // Any other model text fits the offset form.
    const auto offset = ve::fit_thermal_lens_robust(t, ve::m_thermal_lens_offset(t, 1.0, -0.2, 0.004, 0.5), "Gaussiano");
    EXPECT_EQ(offset.params.size(), 4u);
    // The derived map names the model that was actually fitted, not the text that was passed in.
    EXPECT_EQ(std::get<std::string>(*ve::find_derived(offset.extra, "model")), "Lente Térmica + Offset");
    EXPECT_EQ(offset.equation.rfind("I(t) = ", 0), 0u);
    EXPECT_NE(offset.equation.find("/t)]² + "), std::string::npos);

    // The ratio comes from the fit, so the expected text prints it with the same four decimals;
    // the parameters and R² below are passed in as round numbers, which makes the rest of the text
    // exact.
    char irel[32];
    std::snprintf(irel, sizeof irel, "%.4f", number(simple.extra, "Irel"));
    EXPECT_EQ(ve::format_tl_result(std::vector<double>{1.0, 0.1, 0.002}, 0.99, "Lente Térmica (Shen)", simple.extra),
              std::string("Modelo: Lente Térmica (Shen)\nR² = 0.990000\n"
                          "I(t) = 1.0000e+00 · [1 − 0.1000 / (1 + 2·2.0000e-03/t)]²\n"
                          "──────────────────────────────\n"
                          "  I_p = 1.00000e+00\n  θ = 1.00000e-01\n  tc = 2.00000e-03\n  I(∞)/I(0) = ") + irel);
}

TEST(ThermalLens, ShenFullGeometryAndDiffusivity) {
    const auto t = linspace(0.2 / 400, 0.2, 400);
    const auto y = ve::m_thermal_lens_shen_full(t, 1.0, 0.3, 0.003, 2.0, 2.0, 1.0);
    // The missing M is taken equal to m, as the geometry check below shows with 2, 2 and 1. The
    // last argument is the beam radius, and giving it adds the diffusivity.
    const auto fit = ve::fit_shen_full(t, y, 2.0, std::nullopt, 1.0, 1e-4);
    EXPECT_NEAR(fit.params[1], 0.3, 1e-4);
    EXPECT_NEAR(fit.params[2], 0.003, 1e-6);
    EXPECT_EQ(*fit.func.geometry(), (ve::ShenGeometry{2.0, 2.0, 1.0}));
    const std::string eq = fit.equation;
    EXPECT_EQ(eq.substr(0, eq.find('\n')), "I(t)=I0·[1−(θ/2)·arctan(2mV/(((1+2M)²+V²)(tc/2t)+1+2m+V²))]²");
    // With ωₑ = 1e-4 and tc = 0.003, D = 1e-8/0.012 = 8.3333e-07.
    EXPECT_NE(eq.find("\nI0=1.0000e+00  θ=0.3000  tc=3.0000e-03\nm=2  M=2  V=1\nD = ωₑ²/(4·tc) = 8.3333e-07"), std::string::npos);
    EXPECT_EQ(keys(fit.extra),
              (std::vector<std::string>{"I_0", "I_inf", "Irel", "theta", "tc", "m", "M", "V", "model", "D", "eq"}));
    EXPECT_NEAR(number(fit.extra, "D"), 1e-8 / (4 * fit.params[2]), 1e-20);
    // A missing radius and a radius of zero are treated alike: there is no D in the map or in the
    // text.
    for (const auto beam : {std::optional<double>{}, std::optional<double>{0.0}}) {
        const auto plain = ve::fit_shen_full(t, y, 2.0, std::nullopt, 1.0, beam);
        EXPECT_EQ(ve::find_derived(plain.extra, "D"), nullptr);
        EXPECT_EQ(plain.equation.find("D = "), std::string::npos);
        // Two line breaks mean three lines, namely the formula, the parameters and the geometry; D
        // would add a fourth.
        EXPECT_EQ(std::count(plain.equation.begin(), plain.equation.end(), '\n'), 2);
    }
}

TEST(ThermalLens, FailuresCarryTheirMessages) {
    // All times are equal, so the record has no span to derive a time constant from, and every
    // start must fail.
    const std::vector<double> flat_x(50, 1.0);
    const auto y = linspace(1, 0.8, 50);
    try {
        ve::fit_thermal_lens_robust(flat_x, y);
        FAIL() << "a record without x span cannot be fitted";
    } catch (const velorim::Error& e) {
        EXPECT_STREQ(e.what(), kRobustFailure);
    }
    auto with_nan = linspace(1, 0.8, 50);
    // One nan among fifty samples is enough for the whole fit to be refused; it is not skipped the
    // way negative times are.
    with_nan[3] = std::nan("");
    const auto t = linspace(0.01, 1, 50);
    EXPECT_THROW(ve::fit_thermal_lens_robust(t, with_nan), velorim::Error);
    try {
        ve::fit_shen_full(t, with_nan);
        FAIL();
    } catch (const velorim::Error& e) {
        EXPECT_STREQ(e.what(), "Ajuste Shen completo falhou em todos os pontos de partida.");
    }
    EXPECT_THROW(ve::fit_thermal_lens_robust(std::vector<double>{}, std::vector<double>{}), velorim::Error);
}

// Two outcomes are accepted for the extreme and all-zero records: a fit with parameters, or the
// usual failure message. Any other exception or message fails the test.
TEST(ThermalLens, AwkwardRecordsEndWithAResultOrTheMessage) {
    const auto t = linspace(0.001, 0.2, 200);
    const std::vector<std::vector<double>> xs = {{0.1, 0.2}, linspace(1e-300, 1e300, 50), t};
    // Squaring values near 1e300 overflows a double, and the all-zero signal has no variance for
    // R² to be measured against.
    const std::vector<std::vector<double>> ys = {{1.0, 0.9}, linspace(1e300, 1e-300, 50), std::vector<double>(200, 0.0)};
    // Two samples cannot carry three parameters: refused as by every other fit.
    const char* const refusal = "O modelo tem mais parâmetros do que amostras.";
    for (std::size_t i = 0; i < xs.size(); ++i) {
        // The limit of 3 is the parameter count of the simple model. The offset form has four, but
        // the only short record here has two samples, so both must give the same refusal.
        const bool too_few = xs[i].size() < 3;
        for (const char* model : {"Lente Térmica (Shen)", "Lente Térmica + Offset"}) {
            try {
                const auto fit = ve::fit_thermal_lens_robust(xs[i], ys[i], model);
                // A returned result is an error for the two-sample record, which has to end in the
                // catch below.
                EXPECT_FALSE(too_few);
                EXPECT_FALSE(fit.params.empty());
            } catch (const velorim::Error& e) {
                EXPECT_STREQ(e.what(), too_few ? refusal : kRobustFailure);
            }
        }
        try {
            ve::fit_shen_full(xs[i], ys[i]);
            EXPECT_FALSE(too_few);
        } catch (const velorim::Error& e) {
            EXPECT_STREQ(e.what(), too_few ? refusal : "Ajuste Shen completo falhou em todos os pontos de partida.");
        }
    }
}
