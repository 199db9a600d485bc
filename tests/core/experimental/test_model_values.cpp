// The 26 catalogue models against point values computed from their formulas by numpy and scipy
// (tests/fixtures/models/gen_model_values.py), guarded parameters included.
#include "core/experimental/fitting/models.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace ve = velorim::experimental;

namespace {

// The kernels use vectorised exp, log, sin, atan and pow, a few ulp from the scalar functions.
constexpr double kRelativeTolerance = 1e-12;
constexpr double kAbsoluteTolerance = 1e-14;

nlohmann::json load_cases() {
    std::ifstream in(std::string(VELORIM_FIXTURES_DIR) + "/models/model_values.json");
    EXPECT_TRUE(in.good());
    return nlohmann::json::parse(in)["cases"];
}

}  // namespace

TEST(ModelValues, EveryModelMatchesItsFormula) {
    const nlohmann::json cases = load_cases();
    std::set<std::string> seen;
    for (const auto& c : cases) {
        const std::string name = c["model"].get<std::string>();
        const auto params = c["params"].get<std::vector<double>>();
        const auto x = c["x"].get<std::vector<double>>();
        const auto expected = c["y"].get<std::vector<double>>();
        std::optional<ve::ModelFunction> model = ve::model_by_name(name);
        ASSERT_TRUE(model) << name;
        if (c.contains("geometry")) {
            const auto& g = c["geometry"];
            model = ve::make_shen_full(g["m"].get<double>(), g["M"].get<double>(), g["V"].get<double>());
        }
        const std::vector<double> got = (*model)(x, params);
        ASSERT_EQ(got.size(), expected.size()) << name;
        for (std::size_t i = 0; i < x.size(); ++i) {
            EXPECT_NEAR(got[i], expected[i], kAbsoluteTolerance + kRelativeTolerance * std::abs(expected[i]))
                << name << " at x = " << x[i] << " with parameter set " << c["params"].dump();
        }
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), ve::catalogue().size());
}
