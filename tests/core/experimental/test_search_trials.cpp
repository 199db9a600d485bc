// The searches report every model they weighed, in trial order, with the figures that compare
// models: on a noisy straight line they agree with numpy's least-squares polynomials
// (gen_search_line_fixture.py), and the winner stays the best R².
#include "core/experimental/fitting/fitting.h"
#include "core/experimental/fitting/models.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace ve = velorim::experimental;

namespace {

nlohmann::json line_fixture() {
    std::ifstream in(std::string(VELORIM_FIXTURES_DIR) + "/experimental/search_line.json");
    return nlohmann::json::parse(in);
}

const ve::TriedModel& entry(const std::vector<ve::TriedModel>& tried, const std::string& model) {
    const auto it = std::find_if(tried.begin(), tried.end(), [&](const ve::TriedModel& t) { return t.model == model; });
    EXPECT_NE(it, tried.end()) << model;
    return *it;
}

}  // namespace

TEST(SearchTrials, AutomaticSearchOnALineAgreesWithNumpy) {
    const auto fixture = line_fixture();
    const auto x = fixture["x"].get<std::vector<double>>();
    const auto y = fixture["y"].get<std::vector<double>>();
    const auto fit = ve::apply_fit(x, y, ve::kAutomaticFit);
    ASSERT_TRUE(fit);

    // Every registry model, in the registry's order.
    ASSERT_EQ(fit->tried.size(), ve::_all_models().size());
    for (std::size_t i = 0; i < fit->tried.size(); ++i) EXPECT_EQ(fit->tried[i].id, ve::_all_models()[i]) << i;

    for (const char* name : {"Linear", "Quadrático", "Cúbico"}) {
        SCOPED_TRACE(name);
        const auto& want = fixture["models"][name];
        const auto& got = entry(fit->tried, name);
        ASSERT_TRUE(got.fitted());
        const auto popt = want["popt"].get<std::vector<double>>();
        ASSERT_EQ(got.popt.size(), popt.size());
        // A polynomial's least squares has one optimum: the solver reaches numpy's to its tolerance.
        const double ssr = want["ssr"].get<double>();
        EXPECT_NEAR(got.ssr, ssr, 1e-9 * ssr);
        EXPECT_EQ(got.n, x.size());
        EXPECT_NEAR(got.r2, want["r2"].get<double>(), 1e-12);
        EXPECT_NEAR(got.r2_adj, want["r2_adj"].get<double>(), 1e-12);
        EXPECT_NEAR(got.aicc, want["aicc"].get<double>(), 1e-7);
        EXPECT_NEAR(got.bic, want["bic"].get<double>(), 1e-7);
        for (std::size_t k = 0; k < popt.size(); ++k) EXPECT_NEAR(got.popt[k], popt[k], 1e-6 * (1 + std::abs(popt[k]))) << k;
    }
    // The quadratic's extra parameter buys no information: its AICc sits above the line's, by
    // less than 2.
    const double delta = entry(fit->tried, "Quadrático").aicc - entry(fit->tried, "Linear").aicc;
    EXPECT_GT(delta, 0.0);
    EXPECT_LT(delta, 2.0);

    // The winner is still the best R² among the trials, and is one of them.
    double best = -INFINITY;
    for (const auto& t : fit->tried) {
        EXPECT_EQ(t.fitted(), !t.popt.empty()) << t.model;
        if (!t.fitted()) {
            EXPECT_TRUE(std::isnan(t.r2) && std::isnan(t.aicc) && std::isnan(t.bic)) << t.model;
            continue;
        }
        best = std::max(best, t.r2);
    }
    EXPECT_EQ(fit->r2, best);
    const auto& winner = entry(fit->tried, fit->name);
    EXPECT_EQ(winner.popt, fit->popt);
}

TEST(SearchTrials, SmartSearchListsItsTrialsUpToTheStop) {
    const auto fixture = line_fixture();
    const auto x = fixture["x"].get<std::vector<double>>();
    const auto y = fixture["y"].get<std::vector<double>>();
    const auto order = ve::_priority(ve::_signature(x, y), ve::_all_models());
    const auto fit = ve::apply_fit(x, y, ve::kSmartFit);
    ASSERT_TRUE(fit);
    ASSERT_FALSE(fit->tried.empty());
    ASSERT_LE(fit->tried.size(), order.size());
    for (std::size_t i = 0; i < fit->tried.size(); ++i) {
        EXPECT_EQ(fit->tried[i].id, order[i]) << i;
        // The search stops at the first fit past R² 0.998 and weighs nothing after it.
        const bool last = i + 1 == fit->tried.size();
        EXPECT_EQ(fit->tried[i].r2 > 0.998, last) << fit->tried[i].model;
    }
}

TEST(SearchTrials, ALongRecordsTrialsAreWeighedOverEverySample) {
    // Thinned for the search, but each trial's figures are those of the whole record.
    const std::size_t n = 6000;
    std::vector<double> x(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = 0.5 + 9.5 * static_cast<double>(i) / (n - 1);
        y[i] = 2 * x[i] + 1 + 0.1 * std::sin(static_cast<double>(i) * 12.9898);
    }
    const auto fit = ve::apply_fit(x, y, ve::kSmartFit, 1000);
    ASSERT_TRUE(fit);
    ASSERT_FALSE(fit->tried.empty());
    for (const auto& t : fit->tried) {
        if (t.fitted()) {
            EXPECT_EQ(t.n, n) << t.model;
        }
    }
    EXPECT_EQ(entry(fit->tried, fit->name).r2, fit->r2);
}
