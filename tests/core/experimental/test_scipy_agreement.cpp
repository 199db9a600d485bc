// LM and TRF land on scipy's optimum (curve_fit method "lm", least_squares method "trf") for the
// problems of gen_least_squares_fixtures.py.
#include "core/experimental/fitting/fitting.h"
#include "core/experimental/fitting/models.h"
#include "numerics/trf_fit.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace ve = velorim::experimental;
namespace vn = velorim::numerics;

namespace {

// Turns a JSON array of bounds into numbers, with null standing for an open side. The caller picks
// the sign of the infinity: [0, null] read as upper bounds becomes {0, +inf}.
std::vector<double> bounds_of(const nlohmann::json& values, double missing) {
    std::vector<double> out;
    for (const auto& v : values) out.push_back(v.is_null() ? missing : v.get<double>());
    return out;
}

// The size assertion leaves only this helper, so the caller carries on with its next check after a
// mismatch.
void expect_close(const std::vector<double>& got, const std::vector<double>& want, double rel) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Relative tolerance with a floor of 1e-3 on the scale, so an expected zero can still be
        // met. At rel = 1e-6, a reference of 2 allows 2e-6 and a reference of 0 allows 1e-9.
        EXPECT_NEAR(got[i], want[i], rel * std::max(std::abs(want[i]), 1e-3)) << "parameter " << i;
    }
}

}  // namespace

TEST(ScipyAgreement, SameOptimaAsTheReference) {
    std::ifstream in(std::string(VELORIM_FIXTURES_DIR) + "/experimental/least_squares_reference.json");
    const auto problems = nlohmann::json::parse(in);
    // An empty list would skip the loop and pass without comparing anything.
    ASSERT_FALSE(problems.empty());
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (const auto& p : problems) {
        const std::string name = p["name"];
        SCOPED_TRACE(name);
        const auto func = *ve::model_by_name(p["model"].get<std::string>());
        const auto x = p["x"].get<std::vector<double>>();
        const auto y = p["y"].get<std::vector<double>>();
        const auto p0 = p["p0"].get<std::vector<double>>();
        // Without bounds the offset thermal-lens model has no single optimum (I_p, θ, C trade off).
        if (name != "thermal_lens_offset_bounded") expect_close(ve::_try(func, x, y, p0).first, p["lm"], 1e-6);

        vn::LeastSquaresProblem problem;
        problem.n_residuals = y.size();
        // The model is written into r first and the data subtracted in place, giving model minus
        // data. The captures refer to this iteration's locals, so the problem must not outlive it.
        problem.residuals = [&](std::span<const double> params, std::span<double> r) {
            func.eval(x, params, r);
            for (std::size_t i = 0; i < r.size(); ++i) r[i] -= y[i];
        };
        vn::TrfOptions options;
        options.lower = bounds_of(p["lower"], -kInf);
        options.upper = bounds_of(p["upper"], kInf);
        options.max_evaluations = 20000;
        const auto numeric = vn::trf_fit(problem, p0, options);
        ASSERT_TRUE(numeric.success) << numeric.message;
        expect_close(numeric.params, p["trf"], 1e-6);
        // Second pass from the same start and bounds, now with the model's own derivatives; the
        // first pass ran with no jacobian set. Both must reach the same reference.
        if (func.has_jacobian()) {
            // The data are constants in the residual, so the model's jacobian serves unchanged.
            // Reversing the subtraction above would require negating it here.
            problem.jacobian = [&](std::span<const double> params, Eigen::Ref<Eigen::MatrixXd> jac) {
                func.jacobian(x, params, jac);
            };
            expect_close(vn::trf_fit(problem, p0, options).params, p["trf"], 1e-6);
        }
    }
}
