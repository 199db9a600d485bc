// A model written in the expression language, fitted by the least-squares solvers.
#include "core/experimental/fitting/expression_fit.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ve = velorim::experimental;

namespace {

struct Samples {
    std::vector<double> x, y;
};

// y = 2·exp(−x/1.5) + 0.3 exactly, on 0..6.
Samples exact_decay() {
    Samples s;
    for (int i = 0; i <= 60; ++i) {
        // Computing x from the index avoids the rounding that repeated adding of 0.1 would pile
        // up.
        const double x = 0.1 * i;
        s.x.push_back(x);
        s.y.push_back(2.0 * std::exp(-x / 1.5) + 0.3);
    }
    return s;
}

// Names and starts pair by position, and the fitted parameters come back in the same order, so
// params[1] is tau. Method, limits and budget keep their defaults for each test to change.
ve::ExpressionFitSettings decay_settings() {
    ve::ExpressionFitSettings s;
    s.expression = "A*exp(-x/tau)+c";
    s.names = {"A", "tau", "c"};
    s.p0 = {1.0, 1.0, 0.0};
    return s;
}

}  // namespace

TEST(ExpressionFit, RecoversExactDataWithEitherMethod) {
    const Samples data = exact_decay();
    for (const auto method : {ve::FitMethod::lm, ve::FitMethod::trf}) {
        ve::ExpressionFitSettings s = decay_settings();
        s.method = method;
        const ve::ExpressionFit fit = ve::fit_expression(data.x, data.y, s);
        ASSERT_EQ(fit.params.size(), 3u);
        // The data carry no noise, so both solvers can come this close to the true values from
        // starts of 1, 1 and 0.
        EXPECT_NEAR(fit.params[0], 2.0, 1e-7);
        EXPECT_NEAR(fit.params[1], 1.5, 1e-7);
        EXPECT_NEAR(fit.params[2], 0.3, 1e-7);
        EXPECT_NEAR(fit.r2, 1.0, 1e-12);
        EXPECT_LT(fit.cost, 1e-14);
        EXPECT_GT(fit.nfev, 0);
    }
}

TEST(ExpressionFit, LimitsChooseTheTrustRegionMethodAndHold) {
    const Samples data = exact_decay();
    ve::ExpressionFitSettings s = decay_settings();
    // The limits follow the order of the names, and each start lies inside its own pair: tau
    // starts at 1.0 between 0.1 and 1.2. The method is left unset, because naming lm together with
    // limits is refused, as the next test shows.
    s.lower = {0.0, 0.1, -1.0};
    s.upper = {10.0, 1.2, 1.0};
    const ve::ExpressionFit fit = ve::fit_expression(data.x, data.y, s);
    EXPECT_NEAR(fit.params[1], 1.2, 1e-9);  // the true 1.5 lies beyond the upper limit
    EXPECT_LT(fit.r2, 1.0);
}

TEST(ExpressionFit, SettingsThatDoNotFitTogetherAreRefused) {
    const Samples data = exact_decay();
    struct Case {
        const char* what;
        void (*change)(ve::ExpressionFitSettings&);
    };
    const Case cases[] = {
        {"one start short", [](ve::ExpressionFitSettings& s) { s.p0.pop_back(); }},
        {"limits of another length", [](ve::ExpressionFitSettings& s) { s.lower = {0.0, 0.0}; }},
        {"limits with Levenberg–Marquardt",
         [](ve::ExpressionFitSettings& s) {
             s.method = ve::FitMethod::lm;
             // All starts lie below 9, so a start outside the limits cannot be the reason for the
             // refusal.
             s.upper = {9.0, 9.0, 9.0};
         }},
        {"a budget of nothing", [](ve::ExpressionFitSettings& s) { s.max_evaluations = 0; }},
        {"a budget too small to converge", [](ve::ExpressionFitSettings& s) { s.max_evaluations = 3; }},
        {"an unknown name", [](ve::ExpressionFitSettings& s) { s.expression = "A*exp(-x/tau)+d"; }},
    };
    for (const Case& c : cases) {
        // Fresh settings for each case make its single change the only cause of the error. Running
        // out of evaluations must also throw, not return a half-finished fit.
        ve::ExpressionFitSettings s = decay_settings();
        c.change(s);
        EXPECT_THROW(ve::fit_expression(data.x, data.y, s), velorim::Error) << c.what;
    }
    // The settings are valid here, so the refusal comes from 60 y values against 61 x values.
    std::vector<double> short_y = data.y;
    short_y.pop_back();
    EXPECT_THROW(ve::fit_expression(data.x, short_y, decay_settings()), velorim::Error);
}
