// The processing chain's order: clip, then normalisation, then baseline removal, then the derived
// curves and the area of what the chain produced. Each case's numbers are worked by hand.
#include "core/experimental/signal/signal_chain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ve = velorim::experimental;

namespace {

void expect_near(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << what << " [" << i << "]";
}

}  // namespace

TEST(SignalChain, StepsApplyInOrder) {
    struct Case {
        std::string what;
        std::vector<double> x, y;
        ve::SignalChainSettings settings;
        std::vector<double> x_out, y_out;
    };
    const auto settings = [](std::optional<std::pair<double, double>> clip, std::string norm,
                             std::optional<std::string> baseline) {
        ve::SignalChainSettings s;
        s.clip = clip;
        s.normalization = std::move(norm);
        s.baseline_method = std::move(baseline);
        return s;
    };
    const std::vector<double> x5{0, 1, 2, 3, 4};
    const std::vector<Case> cases = {
        // ÷14 first, then the line through the ends (10/14 flat) comes off; the other order would
        // divide 0, 1, 4, 1, 0 by its peak 4.
        {"normalisation before baseline", x5, {10, 11, 14, 11, 10}, settings(std::nullopt, "Pico", "Linear"), x5,
         {0, 1.0 / 14, 4.0 / 14, 1.0 / 14, 0}},
        // The spike at x = 0 is clipped away before the peak is found.
        {"clip before normalisation", x5, {100, 1, 2, 4, 2}, settings(std::pair{1.0, 4.0}, "Pico", std::nullopt),
         {1, 2, 3, 4}, {0.25, 0.5, 1, 0.5}},
        // Min-Max on the clipped samples (3, 5, 9 become 0, 1/3, 1), then the line through their
        // ends (0 to 1) comes off.
        {"clip, normalisation and baseline", x5, {7, 3, 5, 9, 1}, settings(std::pair{1.0, 3.0}, "Min-Max", "Linear"),
         {1, 2, 3}, {0, 1.0 / 3 - 0.5, 0}},
    };
    for (const Case& c : cases) {
        const ve::ProcessedSignal out = ve::process_signal(c.x, c.y, c.settings);
        expect_near(out.x, c.x_out, c.what + " x");
        expect_near(out.y, c.y_out, c.what + " y");
        EXPECT_FALSE(out.baseline_error) << c.what;
    }
}

TEST(SignalChain, DerivedCurvesAndAreaComeFromTheProcessedSignal) {
    ve::SignalChainSettings s;
    s.normalization = "Pico";
    s.derivative = true;
    s.running_integral = true;
    s.area = true;
    // y = 4x over 0..2 peaks at 8: the chain works on y = x/2.
    const ve::ProcessedSignal out = ve::process_signal({0, 1, 2}, {0, 4, 8}, s);
    ASSERT_TRUE(out.derivative && out.running_integral && out.area);
    expect_near(*out.derivative, {0.5, 0.5, 0.5}, "derivative");
    expect_near(*out.running_integral, {0, 0.25, 1.0}, "running integral");
    EXPECT_NEAR(*out.area, 1.0, 1e-12);
}
