/*
 * Checks how a sampled curve is described ahead of model fitting and what starting parameters each
 * model gets from it. The tests climb from the helpers, binning and peak finding, to the
 * signature's yes/no flags and then to the starting values. Inputs are short lists worked by hand
 * or noiseless curves on even grids, so a changed rule shows up as a changed number or flag. The
 * tests share no state and can run in any order.
 */
#include "core/experimental/fitting/models.h"
#include "core/experimental/fitting/signature.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>
#include "support/samples.h"

namespace ve = velorim::experimental;

namespace {

using velorim::test_support::linspace;
using velorim::test_support::map;

}  // namespace

// Up to 48 samples pass through untouched, while one more already triggers averaging into 48 bins.
TEST(Signature, CoarseBinning) {
    const auto x48 = linspace(0, 1, 48);
    const auto [xs, ys] = ve::_coarse(x48, x48);
    EXPECT_EQ(xs, x48);
    const auto x = linspace(0, 48, 49);
    const auto [xc, yc] = ve::_coarse(x, x);
    ASSERT_EQ(xc.size(), 48u);
    // Edges j·49/48 truncated: the last bin holds samples 47 and 48.
    EXPECT_DOUBLE_EQ(xc.front(), 0.0);
    // The last bin starts at 47·49/48 = 47.98, truncated to 47, so its mean is (47 + 48)/2 = 47.5.
    EXPECT_DOUBLE_EQ(xc.back(), 47.5);
    const auto x1000 = linspace(0, 1, 1000);
    EXPECT_EQ(ve::_coarse(x1000, x1000, 7).first.size(), 7u);
}

TEST(Signature, PeakProminence) {
    const std::vector<double> v = {0, 3, 1, 2, 0, 5, 5, 5, 1, 4};
    // 3 (prominence 3), 2 (prominence 1: its left base is 1), the plateau 5 5 5 once at its middle;
    // the last sample is never a peak.
    EXPECT_EQ(ve::prominent_peaks(v, 0.5), (std::vector<std::size_t>{1, 3, 6}));
    // Raising the threshold to 1.5 drops only index 3: its value 2 rises just 1 above the higher
    // of its two bases (1 on the left, 0 on the right).
    EXPECT_EQ(ve::prominent_peaks(v, 1.5), (std::vector<std::size_t>{1, 6}));
    // A plateau of even length has no middle sample; between indices 1 and 2 the lower one is
    // reported.
    EXPECT_EQ(ve::prominent_peaks(std::vector<double>{1, 2, 2, 1}, 0.1), (std::vector<std::size_t>{1}));
}

// Each check names only the flags that its shape must settle, so a flag left out of a case is not
// pinned there.
TEST(Signature, CanonicalSignals) {
    const auto x = linspace(0.1, 10, 400);
    struct Case {
        const char* what;
        std::vector<double> x, y;
        std::function<void(const ve::SignalSignature&)> check;
    };
    const std::vector<Case> cases = {
        {"constant", x, map(x, [](double) { return 2.0; }),
         [](const ve::SignalSignature& s) {
             EXPECT_FALSE(s.monotonic);
             // Testing the sum covers both counts at once: a flat curve has neither a peak nor a
             // trough.
             EXPECT_EQ(s.n_peaks + s.n_troughs, 0);
             EXPECT_FALSE(s.exp_like);
             EXPECT_FALSE(s.sigmoid_like);
             EXPECT_FALSE(s.tl_like);
         }},
        {"line", linspace(1, 10, 100), map(linspace(1, 10, 100), [](double v) { return 2 * v + 1; }),
         [](const ve::SignalSignature& s) {
             EXPECT_TRUE(s.mono_inc);
             EXPECT_FALSE(s.mono_dec);
             EXPECT_FALSE(s.sigmoid_like);
             // A straight line passes as well, so tl_like is a loose screen and no proof of a
             // thermal-lens signal.
             EXPECT_TRUE(s.tl_like);
         }},
        {"gaussian", x, map(x, [](double v) { return 3 * std::exp(-(v - 5) * (v - 5) / 0.5); }),
         [](const ve::SignalSignature& s) {
             EXPECT_TRUE(s.single_peak);
             EXPECT_TRUE(s.symmetric);
             EXPECT_FALSE(s.heavy_tail);
             EXPECT_FALSE(s.monotonic);
         }},
        {"wide lorentzian", x, map(x, [](double v) { return 1 / ((v - 5) * (v - 5) / 9 + 1); }),
         [](const ve::SignalSignature& s) {
             EXPECT_TRUE(s.single_peak);
             // With a half-width of 3 the curve is still at about 0.27 of its peak at both ends of
             // the grid, against practically zero for the Gaussian above.
             EXPECT_TRUE(s.heavy_tail);
         }},
        {"two peaks", x, map(x, [](double v) { return std::exp(-(v - 3) * (v - 3)) + 0.7 * std::exp(-(v - 7) * (v - 7)); }),
         [](const ve::SignalSignature& s) {
             EXPECT_EQ(s.n_peaks, 2);
             EXPECT_TRUE(s.multi_peak);
             EXPECT_FALSE(s.single_peak);
         }},
        {"damped sine", x, map(x, [](double v) { return std::exp(-v / 8) * std::cos(4 * v); }),
         [](const ve::SignalSignature& s) {
             EXPECT_TRUE(s.oscillatory);
             EXPECT_FALSE(s.tl_like);
             EXPECT_FALSE(s.sigmoid_like);
         }},
        {"sigmoid", x, map(x, [](double v) { return std::tanh(1.5 * (v - 5)); }),
         [](const ve::SignalSignature& s) {
             EXPECT_TRUE(s.mono_inc);
             EXPECT_TRUE(s.sigmoid_like);
             EXPECT_FALSE(s.exp_like);
             // tanh is negative for x below 5, so the rising curve fails this flag although its x
             // values are all positive.
             EXPECT_FALSE(s.all_positive);
         }},
        {"exponential decay", x, map(x, [](double v) { return 5 * std::exp(-v / 2); }),
         [](const ve::SignalSignature& s) {
             EXPECT_TRUE(s.mono_dec);
             EXPECT_TRUE(s.exp_like);
             EXPECT_FALSE(s.sigmoid_like);
         }},
        {"thermal-lens transient", linspace(4e-5, 0.2, 2000),
         ve::m_thermal_lens(linspace(4e-5, 0.2, 2000), 1.0, 0.1, 0.002),
         [](const ve::SignalSignature& s) {
             // The curve falls from about 0.998 at t = 4e-5 (2tc/t = 100) to about 0.814 at t =
             // 0.2 (2tc/t = 0.02). The grid starts above zero because the model divides by t.
             EXPECT_TRUE(s.mono_dec);
             EXPECT_TRUE(s.all_positive);
             EXPECT_TRUE(s.tl_like);
             EXPECT_FALSE(s.oscillatory);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.check(ve::_signature(c.x, c.y));
    }
}

// Both records are the same positive rising line, so the sample count alone flips the flag.
TEST(Signature, ThermalLensLikeNeedsElevenPositiveSamples) {
    const auto x10 = linspace(1, 10, 10);
    EXPECT_FALSE(ve::_signature(x10, x10).tl_like);
    const auto x11 = linspace(1, 10, 11);
    EXPECT_TRUE(ve::_signature(x11, x11).tl_like);
    auto shifted = linspace(-1, 10, 100);
    // Here y runs from 4 to 15 and only x dips below zero, which shows that the flag covers x as
    // well as y.
    EXPECT_FALSE(ve::_signature(shifted, map(shifted, [](double v) { return v + 5; })).all_positive);
}

// A single sample is refused with an Error. The other records, with no x span, with nan and
// infinity, or with values whose squares overflow a double, must come back without a throw; their
// flags are not checked.
TEST(Signature, BadInputNeverCrashes) {
    const std::vector<double> one = {1.0};
    EXPECT_THROW(ve::_signature(one, one), velorim::Error);
    const std::vector<double> same_x(100, 3.0);
    const auto y = linspace(0, 1, 100);
    EXPECT_NO_THROW(ve::_signature(same_x, y));
    auto with_nan = y;
    with_nan[10] = std::nan("");
    with_nan[20] = INFINITY;
    EXPECT_NO_THROW(ve::_signature(linspace(0, 1, 100), with_nan));
    const std::vector<double> huge = {1e-300, 1e300, 1e-300, 1e300, 5.0};
    EXPECT_NO_THROW(ve::_signature(linspace(0, 1, 5), huge));
}

TEST(Signature, InitialGuesses) {
    const std::vector<double> x = {1, 2, 3, 4, 5};
    const std::vector<double> y = {0, 4, -6, 2, 1};
    // A = 6, first maximum at x = 2, s = √2, Δ = 4, C = −6, x_h = 3; y₀ = 0 gives I = A and ratio 0.5.
    EXPECT_EQ(ve::_p0_for(ve::ModelId::gaussian, x, y), (std::vector<double>{6, 2, std::sqrt(2.0)}));
    // The second value is a third of the x span, Δ/3 = 4/3.
    EXPECT_EQ(ve::_p0_for(ve::ModelId::exp_decay, x, y), (std::vector<double>{6, 4.0 / 3, -6}));
    EXPECT_EQ(ve::_p0_for(ve::ModelId::hill, x, y), (std::vector<double>{6, 3, 1.5}));
    const auto tl = ve::_p0_for(ve::ModelId::thermal_lens_offset, x, y);
    ASSERT_EQ(tl.size(), 4u);
    EXPECT_EQ(tl[0], 6);
    // The model tends to I·(1 − θ)², so an intensity ratio of 0.5 gives θ = 1 − √0.5, about 0.293.
    EXPECT_DOUBLE_EQ(tl[1], 1 - std::sqrt(0.5));
    EXPECT_EQ(tl[2], 2);
    EXPECT_EQ(tl[3], 0);
    // The angular frequency guess puts one full period into the x span of 4.
    EXPECT_DOUBLE_EQ(ve::_p0_for(ve::ModelId::sinusoidal, x, y)[1], 2 * M_PI / 4);
    EXPECT_EQ(ve::_p0_for(ve::ModelId::thermal_lens_shen_full, x, y), (std::vector<double>{1, 1}));
    for (const auto& entry : ve::catalogue()) {
        // This entry is exempt from the length check, so a guess whose size differs from its label
        // count would go unnoticed here.
        if (entry.name == ve::kShenFullName) continue;
        EXPECT_EQ(ve::_p0_for(entry.id, x, y).size(), entry.labels.size()) << entry.name;
    }
    // With no x span, a guess that divided by the span would be infinite or nan; the expected
    // values stay finite, and the last one is the common x.
    const std::vector<double> flat_x(4, 2.0);
    EXPECT_EQ(ve::_p0_for(ve::ModelId::sigmoid, flat_x, std::vector<double>{1, 1, 1, 1}), (std::vector<double>{1, 1, 2}));
}
