/*
 * Exercises two least-squares solvers, lm_fit and trf_fit, and the R² helpers on problems whose
 * answers are known in advance. Each problem is a residual count plus a callback that fills r from
 * the parameters p, sometimes with an analytic Jacobian. The solvers return parameters, cost,
 * evaluation count and a message, which the tests compare with closed forms, certified values or a
 * QR solution. The cost is half the sum of squared residuals, so thresholds and references here
 * carry that factor.
 */
#include "base/error.h"
#include "numerics/lm_fit.h"
#include "numerics/r_squared.h"
#include "numerics/trf_fit.h"

#include <Eigen/QR>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vn = velorim::numerics;

namespace {

// Rosenbrock's valley as residuals: (10·(x₂ − x₁²), 1 − x₁), minimum at (1, 1).
vn::LeastSquaresProblem rosenbrock() {
    vn::LeastSquaresProblem problem;
    problem.n_residuals = 2;
    problem.residuals = [](std::span<const double> p, std::span<double> r) {
        r[0] = 10 * (p[1] - p[0] * p[0]);
        r[1] = 1 - p[0];
    };
    return problem;
}

// y = a·exp(−b·x) on six samples.
vn::LeastSquaresProblem decay(std::vector<double>& x, std::vector<double>& y) {
    x = {0, 1, 2, 3, 4, 5};
    // x is replaced by assignment but y is appended to, so a reused y has to be emptied first.
    y.clear();
    // The small sine term is a repeatable disturbance that no exponential can absorb, so the best
    // fit keeps a non-zero cost and its rate lands near 0.7, not exactly on it.
    for (const double v : x) y.push_back(3 * std::exp(-0.7 * v) + 0.01 * std::sin(5 * v));
    vn::LeastSquaresProblem problem;
    problem.n_residuals = x.size();
    // The callback refers to the caller's x and y, so both vectors must outlive the returned
    // problem and keep their contents while it is in use.
    problem.residuals = [&x, &y](std::span<const double> p, std::span<double> r) {
        for (std::size_t i = 0; i < x.size(); ++i) r[i] = p[0] * std::exp(-p[1] * x[i]) - y[i];
    };
    return problem;
}

}  // namespace

TEST(LeastSquares, LevenbergMarquardtFindsTheMinimum) {
    for (const auto jac : {vn::LmJacobian::forward_difference, vn::LmJacobian::central_difference}) {
        vn::LmOptions options;
        options.jacobian = jac;
        // At this start the residuals are 10·(1 − 1.44) = −4.4 and 1 + 1.2 = 2.2, a cost of 12.1,
        // so reaching the minimum takes real progress along the valley.
        const auto fit = vn::lm_fit(rosenbrock(), std::vector<double>{-1.2, 1.0}, options);
        ASSERT_TRUE(fit.success) << fit.message;
        EXPECT_NEAR(fit.params[0], 1.0, 1e-7);
        EXPECT_NEAR(fit.params[1], 1.0, 1e-7);
        EXPECT_LT(fit.cost, 1e-14);
    }
}

TEST(LeastSquares, LevenbergMarquardtFailures) {
    std::vector<double> x, y;
    auto problem = decay(x, y);
    vn::LmOptions tight;
    // Four evaluations are too few for this start, which forces the out-of-budget ending; the
    // count reported must still stay within the limit.
    tight.max_evaluations = 4;
    auto fit = vn::lm_fit(problem, std::vector<double>{1, 1}, tight);
    EXPECT_FALSE(fit.success);
    EXPECT_LE(fit.nfev, 4);
    EXPECT_EQ(fit.message, "O ajuste não convergiu dentro do limite de avaliações do modelo.");

    // Seven parameters against six samples leave the problem underdetermined, which is reported
    // through the result and not thrown.
    fit = vn::lm_fit(problem, std::vector<double>(7, 1.0));
    EXPECT_FALSE(fit.success);
    EXPECT_EQ(fit.message, "O modelo tem mais parâmetros do que amostras.");
    // The bounded solver refuses the same problem in the same words.
    const auto bounded = vn::trf_fit(problem, std::vector<double>(7, 1.0));
    EXPECT_FALSE(bounded.success);
    EXPECT_EQ(bounded.message, "O modelo tem mais parâmetros do que amostras.");
    // A count of zero shows that the size check comes before the first call of the model.
    EXPECT_EQ(bounded.nfev, 0);

    vn::LeastSquaresProblem nan_start = problem;
    nan_start.residuals = [](std::span<const double> p, std::span<double> r) {
        // The start has p[0] = 1, so the very first evaluation is already NaN and there is no
        // finite point to fall back to.
        for (auto& v : r) v = p[0] > 0 ? std::nan("") : 1.0;
    };
    fit = vn::lm_fit(nan_start, std::vector<double>{1, 1});
    EXPECT_FALSE(fit.success);
    EXPECT_EQ(fit.message, "O modelo produziu valores não finitos.");

    // A trial step into the non-finite region is rejected, not fatal.
    vn::LeastSquaresProblem walls = rosenbrock();
    walls.residuals = [](std::span<const double> p, std::span<double> r) {
        r[0] = p[0] > 3 ? INFINITY : 10 * (p[1] - p[0] * p[0]);
        r[1] = 1 - p[0];
    };
    fit = vn::lm_fit(walls, std::vector<double>{-1.2, 1.0});
    EXPECT_TRUE(fit.success);
    EXPECT_NEAR(fit.params[0], 1.0, 1e-6);
}

TEST(LeastSquares, NistNelsonInLogarithms) {
    // log(y) = b1 − b2·x1·exp(−b3·x2), two predictors: residuals written by hand.
    std::ifstream in(std::string(VELORIM_FIXTURES_DIR) + "/external/nist/Nelson.txt");
    std::vector<double> x1, x2, y;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and lines starting with # carry no data; other lines count only if three
        // numbers can be read from them.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        double a, b, c;
        if (row >> a >> b >> c) {
            x1.push_back(a);
            x2.push_back(b);
            // The model is fitted to log(y), so the logarithm is taken once here and the residuals
            // subtract it directly.
            y.push_back(std::log(c));
        }
    }
    // A fixture that cannot be opened yields no lines and leaves y empty; this stops the test
    // there instead of fitting nothing.
    ASSERT_EQ(y.size(), 128u);
    vn::LeastSquaresProblem problem;
    problem.n_residuals = y.size();
    problem.residuals = [&](std::span<const double> p, std::span<double> r) {
        for (std::size_t i = 0; i < y.size(); ++i) r[i] = p[0] - p[1] * x1[i] * std::exp(-p[2] * x2[i]) - y[i];
    };
    const double certified[] = {2.5906836021E+00, 5.6177717026E-09, -5.7701013174E-02};
    // The first start puts b2 at 1e-4, over ten thousand times its certified 5.6e-9; the second
    // begins close to the solution. Both must end at the same parameters.
    for (const auto& start : {std::vector<double>{2, 0.0001, -0.01}, std::vector<double>{2.5, 0.000000005, -0.05}}) {
        const auto fit = vn::lm_fit(problem, start, vn::lm_precise_options(30000));
        ASSERT_TRUE(fit.success) << fit.message;
        // The tolerance is relative because b2 is about 5.6e-9: an absolute 1e-6 would accept even
        // zero for it.
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(fit.params[j], certified[j], 1e-6 * std::abs(certified[j]));
        // The certified figure is the full residual sum of squares, hence the doubling of the
        // half-sum cost.
        EXPECT_NEAR(2 * fit.cost, 3.7976833176E+00, 1e-8);
    }
}

TEST(LeastSquares, TrustRegionReflectiveWithBounds) {
    // Unbounded it finds (1, 1); with x₁ ≤ 0.5 the optimum sits on the bound.
    auto fit = vn::trf_fit(rosenbrock(), std::vector<double>{-1.2, 1.0});
    ASSERT_TRUE(fit.success) << fit.message;
    EXPECT_NEAR(fit.params[0], 1.0, 1e-6);
    vn::TrfOptions bounded;
    // The start (−1.2, 1) lies inside this box, while the free minimum (1, 1) lies outside it
    // through the first coordinate.
    bounded.lower = {-2, -2};
    bounded.upper = {0.5, 2};
    fit = vn::trf_fit(rosenbrock(), std::vector<double>{-1.2, 1.0}, bounded);
    ASSERT_TRUE(fit.success);
    EXPECT_NEAR(fit.params[0], 0.5, 1e-8);
    // With x₁ held at 0.5 the first residual vanishes at x₂ = 0.5² = 0.25, and the second stays at
    // 0.5.
    EXPECT_NEAR(fit.params[1], 0.25, 1e-6);
    // The closeness check above would also accept a value slightly over 0.5; this one demands that
    // the bound itself is respected.
    EXPECT_LE(fit.params[0], 0.5);

    // The same optimum with an analytic Jacobian.
    auto with_jacobian = rosenbrock();
    with_jacobian.jacobian = [](std::span<const double> p, Eigen::Ref<Eigen::MatrixXd> jac) {
        // Eigen's comma initialiser fills row by row: one row per residual, one column per
        // parameter. At x₁ = −1.2 the first row is (24, 10).
        jac << -20 * p[0], 10, -1, 0;
    };
    const auto analytic = vn::trf_fit(with_jacobian, std::vector<double>{-1.2, 1.0}, bounded);
    EXPECT_NEAR(analytic.params[1], fit.params[1], 1e-7);
}

TEST(LeastSquares, TrustRegionReflectiveRejectsImpossibleStarts) {
    vn::TrfOptions options;
    options.lower = {0, 0};
    options.upper = {1, 1};
    try {
        vn::trf_fit(rosenbrock(), std::vector<double>{2, 0.5}, options);
        FAIL();
    } catch (const velorim::Error& e) {
        EXPECT_STREQ(e.what(), "O ponto de partida está fora dos limites.");
    }
    // The second interval shrinks to the single point 1 and the start sits exactly on it, yet the
    // call must throw: a lower bound has to lie strictly below its upper bound.
    options.lower = {0, 1};
    EXPECT_THROW(vn::trf_fit(rosenbrock(), std::vector<double>{0.5, 1}, options), velorim::Error);
    // Comparisons with NaN are false, so a plain "start below lower" test would let this bound
    // through; it has to be refused all the same.
    options.lower = {0, std::nan("")};
    EXPECT_THROW(vn::trf_fit(rosenbrock(), std::vector<double>{0.5, 0.5}, options), velorim::Error);
    auto nan_problem = rosenbrock();
    nan_problem.residuals = [](std::span<const double>, std::span<double> r) { r[0] = r[1] = std::nan(""); };
    // A non-finite start throws here, whereas lm_fit reports the same condition through success
    // and message. Callers have to handle the two solvers differently.
    EXPECT_THROW(vn::trf_fit(nan_problem, std::vector<double>{0.5, 0.5}), velorim::Error);
}

// A budget is a number of evaluations the solver may spend: exactly as many as a converging run
// used are enough, one fewer is not.
TEST(LeastSquares, LevenbergMarquardtBudgetIsExact) {
    std::vector<double> x, y;
    const auto problem = decay(x, y);
    const auto free_run = vn::lm_fit(problem, std::vector<double>{1, 1});
    ASSERT_TRUE(free_run.success) << free_run.message;
    // The budget is lowered by one further down, and this keeps that smaller budget at one
    // evaluation or more.
    ASSERT_GT(free_run.nfev, 1);
    vn::LmOptions options;
    options.max_evaluations = free_run.nfev;
    const auto enough = vn::lm_fit(problem, std::vector<double>{1, 1}, options);
    EXPECT_TRUE(enough.success) << enough.message;
    // The same problem and start must follow the same path, so a budget that is just sufficient
    // changes nothing in the count.
    EXPECT_EQ(enough.nfev, free_run.nfev);
    options.max_evaluations = free_run.nfev - 1;
    const auto short_run = vn::lm_fit(problem, std::vector<double>{1, 1}, options);
    EXPECT_FALSE(short_run.success);
    EXPECT_LE(short_run.nfev, free_run.nfev - 1);
}

TEST(LeastSquares, TrustRegionBudgetCountsResidualEvaluationsOnly) {
    std::vector<double> x, y;
    auto problem = decay(x, y);
    int calls = 0;
    // The original callback is copied before it is replaced. Calling problem.residuals from inside
    // the wrapper would make the wrapper call itself without end.
    const auto residuals = problem.residuals;
    problem.residuals = [&](std::span<const double> p, std::span<double> r) {
        ++calls;
        residuals(p, r);
    };
    vn::TrfOptions options;
    options.max_evaluations = 3;
    const auto short_run = vn::trf_fit(problem, std::vector<double>{1, 0.1}, options);
    EXPECT_FALSE(short_run.success);
    EXPECT_EQ(short_run.nfev, 3);
    // Status 0 marks a run that ended because its budget was spent.
    EXPECT_EQ(short_run.status, 0);
    EXPECT_GT(calls, 3);  // the difference Jacobians come on top
    const auto full = vn::trf_fit(problem, std::vector<double>{1, 0.1});
    ASSERT_TRUE(full.success);
    EXPECT_NEAR(full.params[1], 0.7, 0.01);
}

TEST(LeastSquares, RankDeficientJacobian) {
    // Only the sum a + b is determined.
    vn::LeastSquaresProblem problem;
    problem.n_residuals = 3;
    problem.residuals = [](std::span<const double> p, std::span<double> r) {
        // Each residual equals (a + b − 2)·(i + 1), so both Jacobian columns are (1, 2, 3) and the
        // matrix has rank one.
        for (int i = 0; i < 3; ++i) r[static_cast<std::size_t>(i)] = (p[0] + p[1]) * (i + 1) - 2.0 * (i + 1);
    };
    const auto fit = vn::trf_fit(problem, std::vector<double>{0.3, 0.1});
    ASSERT_TRUE(fit.success);
    // Infinitely many pairs solve the problem, so only the sum can be checked, not a or b alone.
    EXPECT_NEAR(fit.params[0] + fit.params[1], 2.0, 1e-8);
}

TEST(LeastSquares, RSquared) {
    const std::vector<double> y = {1, 2, 3, 4};
    EXPECT_EQ(vn::r_squared(y, y), 1.0);
    // Predicting the mean 2.5 everywhere leaves as much scatter as the data have, 5 against 5,
    // which gives 0.
    EXPECT_DOUBLE_EQ(vn::r_squared(y, std::vector<double>{2.5, 2.5, 2.5, 2.5}), 0.0);
    // One miss of 1 against a total sum of squares of 2.25 + 0.25 + 0.25 + 2.25 = 5 gives 0.8.
    EXPECT_DOUBLE_EQ(vn::r_squared(y, std::vector<double>{1, 2, 3, 5}), 1.0 - 1.0 / 5.0);
    // Constant data have zero total scatter; the result is defined as 0 here instead of coming
    // from a division by zero.
    EXPECT_EQ(vn::r_squared(std::vector<double>{3, 3}, std::vector<double>{0, 9}), 0.0);
    EXPECT_TRUE(std::isnan(vn::r_squared(y, std::vector<double>{1, std::nan(""), 3, 4})));
    // From a solver's residuals (model − y) the value is the same to the last bit.
    const std::vector<double> model = {1.1, 1.7, 3.3, 4.9};
    std::vector<double> residuals;
    for (std::size_t i = 0; i < y.size(); ++i) residuals.push_back(model[i] - y[i]);
    EXPECT_EQ(vn::r_squared_of_residuals(y, residuals), vn::r_squared(y, model));
}

TEST(LeastSquares, LevenbergMarquardtTakesColumnsOfAnyScale) {
    // One column of the Jacobian near 1e-170: its reflection must not underflow into a
    // non-finite step.
    for (const double scale : {1e-170, 1e-300, 1e150}) {
        vn::LeastSquaresProblem problem;
        problem.n_residuals = 50;
        problem.residuals = [scale](std::span<const double> p, std::span<double> r) {
            for (std::size_t i = 0; i < r.size(); ++i) {
                const double t = static_cast<double>(i) / 49.0;
                // A straight line is fitted to a sine, so the optimal p[0] is of the order of
                // 1/scale: about 1e300 for the smallest scale, still below the double limit near
                // 1.8e308.
                r[i] = p[0] * scale * t + p[1] - (2.0 + std::sin(7.0 * t));
            }
        };
        problem.jacobian = [scale](std::span<const double>, Eigen::Ref<Eigen::MatrixXd> jac) {
            for (Eigen::Index i = 0; i < jac.rows(); ++i) {
                // Squaring entries near 1e-170 gives about 1e-340, which underflows to zero in a
                // double, so a column norm formed from plain squares would be lost.
                jac(i, 0) = scale * static_cast<double>(i) / 49.0;
                jac(i, 1) = 1.0;
            }
        };
        vn::LmOptions options;
        options.jacobian = vn::LmJacobian::analytic;
        options.max_evaluations = 30000;
        const auto fit = vn::lm_fit(problem, std::vector<double>{0.0, 0.0}, options);
        // Convergence is deliberately not required at these scales; the test asks only for finite
        // parameters and no non-finite report.
        EXPECT_NE(fit.message, "O modelo produziu valores não finitos.") << scale;
        EXPECT_TRUE(std::isfinite(fit.params[0]) && std::isfinite(fit.params[1])) << scale;
    }
}

TEST(LeastSquares, LevenbergMarquardtReachesTheLinearOptimumWhateverTheConditioning) {
    // A cubic in x is a linear problem whose optimum Eigen's QR gives exactly. Near x = 0 the
    // columns are far from dependent; on [20, 21] they nearly coincide.
    for (const double origin : {-1.0, 20.0}) {
        std::vector<double> x, y;
        for (int i = 0; i < 200; ++i) {
            // The 200 points span exactly [origin, origin + 1], since the last step is 199/199.
            x.push_back(origin + i / 199.0);
            y.push_back(std::sin(3.0 * x.back()) + 0.01 * std::cos(40.0 * i));
        }
        Eigen::MatrixXd a(200, 4);
        for (int i = 0; i < 200; ++i) {
            // The columns are 1, x, x² and x³. Around x = 20 they are of size 1, 20, 400 and 8000
            // and vary little in direction.
            for (int j = 0; j < 4; ++j) a(i, j) = std::pow(x[static_cast<std::size_t>(i)], j);
        }
        const Eigen::VectorXd yv = Eigen::Map<const Eigen::VectorXd>(y.data(), 200);
        // The same cubics in the centred variable: a well-conditioned basis for the reference.
        Eigen::MatrixXd centred(200, 4);
        for (int i = 0; i < 200; ++i) {
            // Shifting x to [−0.5, 0.5] changes the coefficients but not the set of cubics, so the
            // smallest cost is the same for both bases.
            for (int j = 0; j < 4; ++j) centred(i, j) = std::pow(x[static_cast<std::size_t>(i)] - origin - 0.5, j);
        }
        const Eigen::VectorXd best = centred.householderQr().solve(yv);
        const double best_cost = 0.5 * (centred * best - yv).squaredNorm();

        vn::LeastSquaresProblem problem;
        problem.n_residuals = 200;
        problem.residuals = [&](std::span<const double> p, std::span<double> r) {
            // Maps view the spans without copying, so the sizes 4 and 200 must match the parameter
            // and residual counts given to the solver.
            const Eigen::Map<const Eigen::VectorXd> pv(p.data(), 4);
            Eigen::Map<Eigen::VectorXd>(r.data(), 200) = a * pv - yv;
        };
        problem.jacobian = [&](std::span<const double>, Eigen::Ref<Eigen::MatrixXd> jac) { jac = a; };
        vn::LmOptions options;
        options.jacobian = vn::LmJacobian::analytic;
        options.max_evaluations = 30000;
        const auto fit = vn::lm_fit(problem, std::vector<double>{0, 0, 0, 0}, options);
        ASSERT_TRUE(fit.success) << origin << ": " << fit.message;
        // Costs are compared and not parameters, because the reference coefficients belong to the
        // centred basis and have different values.
        EXPECT_NEAR(fit.cost, best_cost, 1e-8 * best_cost) << origin;
    }
}
