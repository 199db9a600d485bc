// Parameter uncertainties from the Jacobian at the optimum against scipy's curve_fit pcov on the
// problems of gen_least_squares_fixtures.py, and the figures every fit report shows against their
// closed forms.
#include "core/experimental/fitting/fit_uncertainty.h"
#include "core/experimental/fitting/models.h"
#include "numerics/fit_statistics.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

namespace ve = velorim::experimental;
namespace vn = velorim::numerics;

namespace {

// Central differences with a step on each parameter's scale: about ten correct digits, well past
// what scipy's own forward-difference Jacobian gives its pcov.
Eigen::MatrixXd jacobian_at(const ve::ModelFunction& f, const std::vector<double>& x, std::vector<double> p) {
    Eigen::MatrixXd j(static_cast<Eigen::Index>(x.size()), static_cast<Eigen::Index>(p.size()));
    std::vector<double> up(x.size()), down(x.size());
    for (std::size_t k = 0; k < p.size(); ++k) {
        const double h = 1e-6 * std::max(std::abs(p[k]), 1e-3);
        const double keep = p[k];
        p[k] = keep + h;
        f.eval(x, p, up);
        p[k] = keep - h;
        f.eval(x, p, down);
        p[k] = keep;
        for (std::size_t i = 0; i < x.size(); ++i) j(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(k)) = (up[i] - down[i]) / (2 * h);
    }
    return j;
}

vn::FitStatistics statistics_at(const ve::ModelFunction& f, const std::vector<double>& x, const std::vector<double>& y,
                                const std::vector<double>& p) {
    std::vector<double> r(x.size());
    f.eval(x, p, r);
    for (std::size_t i = 0; i < r.size(); ++i) r[i] -= y[i];
    return vn::fit_statistics(jacobian_at(f, x, p), r, p, 0.9);
}

void expect_covariance(const Eigen::MatrixXd& got, const nlohmann::json& want, double rel) {
    const auto n = static_cast<Eigen::Index>(want.size());
    ASSERT_EQ(got.rows(), n);
    for (Eigen::Index i = 0; i < n; ++i) {
        for (Eigen::Index k = 0; k < n; ++k) {
            const double scale = std::sqrt(want[i][i].get<double>() * want[k][k].get<double>());
            EXPECT_NEAR(got(i, k), want[i][k].get<double>(), rel * scale) << i << "," << k;
        }
    }
}

}  // namespace

TEST(FitStatistics, CovarianceAgreesWithScipy) {
    std::ifstream in(std::string(VELORIM_FIXTURES_DIR) + "/experimental/least_squares_reference.json");
    const auto problems = nlohmann::json::parse(in);
    for (const auto& p : problems) {
        const std::string name = p["name"];
        SCOPED_TRACE(name);
        const auto f = *ve::model_by_name(p["model"].get<std::string>());
        const auto x = p["x"].get<std::vector<double>>();
        const auto y = p["y"].get<std::vector<double>>();
        // Unbounded, the offset thermal-lens model has no single optimum; its bounded fit does.
        if (name != "thermal_lens_offset_bounded") {
            expect_covariance(statistics_at(f, x, y, p["cov_unbounded_at"]).covariance, p["cov_unbounded"], 1e-6);
        }
        expect_covariance(statistics_at(f, x, y, p["cov_bounded_at"]).covariance, p["cov_bounded"], 1e-6);
    }
}

TEST(FitStatistics, FiguresOfAStraightLineFollowTheirClosedForms) {
    // y = 1 + 2x + e on x = 0..4 with e = (+1, −1, 0, −1, +1)/10: e has zero mean and no trend, so
    // least squares gives slope 2 and intercept 1 exactly, SSR = Σe² = 0.04; (XᵀX)⁻¹ and
    // t(0.975, 3) = 3.182446305284263 by hand.
    const std::vector<double> x = {0, 1, 2, 3, 4};
    const std::vector<double> e = {0.1, -0.1, 0.0, -0.1, 0.1};
    Eigen::MatrixXd j(5, 2);
    std::vector<double> r(5);
    const std::vector<double> p = {2.0, 1.0};
    for (int i = 0; i < 5; ++i) {
        j(i, 0) = x[i];
        j(i, 1) = 1.0;
        r[i] = (2.0 * x[i] + 1.0) - (1.0 + 2.0 * x[i] + e[i]);
    }
    const double r2 = 0.995;
    const auto s = vn::fit_statistics(j, r, p, r2);
    const double ssr = 0.04;
    EXPECT_EQ(s.n, 5u);
    EXPECT_EQ(s.p, 2u);
    EXPECT_EQ(s.dof, 3u);
    EXPECT_NEAR(s.ssr, ssr, 1e-15);
    EXPECT_NEAR(s.chi2_red, ssr / 3, 1e-15);
    EXPECT_NEAR(s.r2_adj, 1 - (1 - r2) * 4 / 3, 1e-15);
    EXPECT_NEAR(s.aicc, 5 * std::log(ssr / 5) + 4 + 12.0 / 2, 1e-12);
    EXPECT_NEAR(s.bic, 5 * std::log(ssr / 5) + 2 * std::log(5.0), 1e-12);
    // (XᵀX)⁻¹ for x = 0..4 with an intercept: [[0.1, −0.2], [−0.2, 0.6]].
    const double s2 = ssr / 3;
    EXPECT_NEAR(s.stderr_values[0], std::sqrt(0.1 * s2), 1e-14);
    EXPECT_NEAR(s.stderr_values[1], std::sqrt(0.6 * s2), 1e-14);
    EXPECT_NEAR(s.ci95_high[0] - p[0], 3.182446305284263 * std::sqrt(0.1 * s2), 1e-12);
    EXPECT_NEAR(s.correlation(0, 1), -0.2 / std::sqrt(0.1 * 0.6), 1e-14);
    EXPECT_TRUE(s.identifiable);
}

TEST(FitStatistics, ARecordThatCannotFixAParameterSaysSo) {
    // y = a·x + b·x: only a + b is determined; a third, independent parameter c stays fixed.
    const int n = 6;
    Eigen::MatrixXd j(n, 3);
    std::vector<double> r(n);
    for (int i = 0; i < n; ++i) {
        j(i, 0) = i;
        j(i, 1) = i;
        j(i, 2) = 1.0;
        r[i] = (i % 2 ? 0.01 : -0.01);
    }
    const auto s = vn::fit_statistics(j, r, std::vector<double>{1.0, 1.0, 0.0}, 0.99);
    EXPECT_FALSE(s.identifiable);
    EXPECT_TRUE(std::isnan(s.stderr_values[0]));
    EXPECT_TRUE(std::isnan(s.stderr_values[1]));
    EXPECT_FALSE(std::isnan(s.stderr_values[2]));

    // Two columns nearly alike: determined, but correlated past 0.999.
    for (int i = 0; i < n; ++i) j(i, 1) = i * (1 + 1e-5 * i * i);
    const auto close = vn::fit_statistics(j, r, std::vector<double>{1.0, 1.0, 0.0}, 0.99);
    EXPECT_FALSE(close.identifiable);
    EXPECT_FALSE(std::isnan(close.stderr_values[0]));
    EXPECT_GT(std::abs(close.correlation(0, 1)), 0.999);
}

TEST(FitStatistics, ANearlySingularRecordLeavesTheEntangledParametersIndeterminate) {
    // Each model has two terms a billionth apart in shape: their amplitudes' errors would come
    // out a billion times the noise or more, numbers that mean nothing; an independent parameter
    // keeps its error. The added ripple keeps SSR away from zero.
    struct Case {
        const char* name;
        std::function<double(double x, std::span<const double> p)> f;
        std::vector<double> p;
        std::vector<bool> indeterminate;
    };
    const std::vector<Case> cases = {
        {"two decays 1e-9 apart",
         [](double x, std::span<const double> p) { return p[0] * std::exp(-x / p[1]) + p[2] * std::exp(-x / (p[1] * (1 + 1e-9))); },
         {2.0, 1.0, 1.0},
         {true, false, true}},
        {"two slopes 1e-9 apart and an offset",
         [](double x, std::span<const double> p) { return p[0] * x + p[1] * x * (1 + 1e-9 * x) + p[2]; },
         {2.0, 1.0, 0.5},
         {true, true, false}},
    };
    const int n = 51;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> x(n), y(n);
        for (int i = 0; i < n; ++i) {
            x[i] = 0.1 * i;
            y[i] = c.f(x[i], c.p) + 1e-3 * std::sin(7.0 * i);
        }
        const auto residuals = [&](std::span<const double> p, std::span<double> out) {
            for (int i = 0; i < n; ++i) out[i] = c.f(x[i], p) - y[i];
        };
        const auto s = ve::fit_uncertainty(residuals, n, c.p, 0.99);
        EXPECT_FALSE(s.identifiable);
        for (std::size_t i = 0; i < c.p.size(); ++i) {
            SCOPED_TRACE(i);
            if (!c.indeterminate[i]) {
                EXPECT_TRUE(std::isfinite(s.stderr_values[i]));
                continue;
            }
            EXPECT_TRUE(std::isnan(s.stderr_values[i]));
            EXPECT_TRUE(std::isnan(s.ci95_low[i]) && std::isnan(s.ci95_high[i]));
            EXPECT_TRUE(std::isnan(s.covariance(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(i))));
        }
    }
}
