#include "numerics/lm_fit.h"

#include <cminpack.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velorim::numerics {

namespace {

constexpr double kCentralStep = 6.0554544523933395e-06;  // cube root of machine epsilon

const char* const kMsgBudget = "O ajuste não convergiu dentro do limite de avaliações do modelo.";
const char* const kMsgTooFewResiduals = "O modelo tem mais parâmetros do que amostras.";
const char* const kMsgNonFinite = "O modelo produziu valores não finitos.";
const char* const kMsgTolerance = "O ajuste parou sem poder melhorar a solução.";
const char* const kMsgConverged = "Convergiu.";

struct LmContext {
    const LeastSquaresProblem* problem = nullptr;
    int budget = 0;
    int evaluations = 0;
    bool non_finite = false;
    bool budget_exhausted = false;
    std::vector<double> plus;
    std::vector<double> minus;
    std::vector<double> shifted;
};

bool all_finite(const double* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) return false;
    }
    return true;
}

// Finite residuals whose sum of squares also stays finite: a cost that overflows cannot be reduced.
bool finite_cost(const double* values, int count) {
    double sum = 0.0;
    for (int i = 0; i < count; ++i) sum += values[i] * values[i];
    return std::isfinite(sum);
}

// Returns false when the budget is spent.
bool evaluate(LmContext& ctx, int n, const double* x, double* fvec, int m) {
    if (ctx.evaluations >= ctx.budget) {
        ctx.budget_exhausted = true;
        return false;
    }
    ++ctx.evaluations;
    ctx.problem->residuals(std::span<const double>(x, static_cast<std::size_t>(n)),
                           std::span<double>(fvec, static_cast<std::size_t>(m)));
    return true;
}

int lmdif_callback(void* p, int m, int n, const double* x, double* fvec, int iflag) {
    auto& ctx = *static_cast<LmContext*>(p);
    if (!evaluate(ctx, n, x, fvec, m)) return -1;
    // A trial step that leaves the finite range is rejected by MINPACK itself; a start or a
    // Jacobian that does cannot be repaired.
    const bool first = ctx.evaluations == 1;
    if ((first && !finite_cost(fvec, m)) || (iflag == 2 && !all_finite(fvec, m))) {
        ctx.non_finite = true;
        return -1;
    }
    return 0;
}

int central_jacobian(LmContext& ctx, int m, int n, const double* x, double* fjac) {
    ctx.shifted.assign(x, x + n);
    for (int j = 0; j < n; ++j) {
        const double h = kCentralStep * (x[j] != 0.0 ? std::abs(x[j]) : 1.0);
        ctx.shifted[j] = x[j] + h;
        if (!evaluate(ctx, n, ctx.shifted.data(), ctx.plus.data(), m)) return -1;
        const double up = ctx.shifted[j];
        ctx.shifted[j] = x[j] - h;
        if (!evaluate(ctx, n, ctx.shifted.data(), ctx.minus.data(), m)) return -1;
        const double width = up - ctx.shifted[j];
        ctx.shifted[j] = x[j];
        double* column = fjac + static_cast<std::ptrdiff_t>(j) * m;
        for (int i = 0; i < m; ++i) column[i] = (ctx.plus[i] - ctx.minus[i]) / width;
    }
    return 0;
}

int lmder_callback(void* p, int m, int n, const double* x, double* fvec, double* fjac, int ldfjac, int iflag) {
    auto& ctx = *static_cast<LmContext*>(p);
    if (iflag == 1) {
        if (!evaluate(ctx, n, x, fvec, m)) return -1;
        if (ctx.evaluations == 1 && !finite_cost(fvec, m)) {
            ctx.non_finite = true;
            return -1;
        }
        return 0;
    }
    if (iflag != 2) return 0;
    if (ctx.problem->jacobian) {
        Eigen::Map<Eigen::MatrixXd> jac(fjac, ldfjac, n);
        ctx.problem->jacobian(std::span<const double>(x, static_cast<std::size_t>(n)), jac.topRows(m));
    } else if (central_jacobian(ctx, m, n, x, fjac) != 0) {
        return -1;
    }
    if (!all_finite(fjac, m * n)) {
        ctx.non_finite = true;
        return -1;
    }
    return 0;
}

}  // namespace

LmOptions lm_precise_options(int max_evaluations) {
    LmOptions options;
    options.max_evaluations = max_evaluations;
    options.ftol = 1e-15;
    options.xtol = 1e-15;
    options.gtol = 0.0;
    options.step_bound_factor = 1.0;
    options.jacobian = LmJacobian::central_difference;
    options.machine_precision_is_convergence = true;
    return options;
}

LeastSquaresResult lm_fit(const LeastSquaresProblem& problem, std::span<const double> p0, const LmOptions& options) {
    LeastSquaresResult result;
    result.params.assign(p0.begin(), p0.end());
    const int n = static_cast<int>(p0.size());
    const int m = static_cast<int>(problem.n_residuals);
    if (n == 0 || m < n) {
        result.message = kMsgTooFewResiduals;
        return result;
    }
    LmContext ctx;
    ctx.problem = &problem;
    ctx.budget = options.max_evaluations > 0 ? options.max_evaluations : 200 * (n + 1);
    std::vector<double> fvec(static_cast<std::size_t>(m));
    std::vector<double> fjac(static_cast<std::size_t>(m) * static_cast<std::size_t>(n));
    std::vector<double> diag(static_cast<std::size_t>(n));
    std::vector<double> qtf(static_cast<std::size_t>(n));
    std::vector<double> wa1(static_cast<std::size_t>(n)), wa2(static_cast<std::size_t>(n)), wa3(static_cast<std::size_t>(n));
    std::vector<double> wa4(static_cast<std::size_t>(m));
    std::vector<int> ipvt(static_cast<std::size_t>(n));
    int nfev = 0;
    int njev = 0;
    int info = 0;
    const bool use_lmder = options.jacobian == LmJacobian::central_difference ||
                           (options.jacobian == LmJacobian::analytic && problem.jacobian);
    if (use_lmder) {
        ctx.plus.resize(static_cast<std::size_t>(m));
        ctx.minus.resize(static_cast<std::size_t>(m));
        info = lmder(&lmder_callback, &ctx, m, n, result.params.data(), fvec.data(), fjac.data(), m, options.ftol,
                     options.xtol, options.gtol, ctx.budget, diag.data(), 1, options.step_bound_factor, 0, &nfev, &njev,
                     ipvt.data(), qtf.data(), wa1.data(), wa2.data(), wa3.data(), wa4.data());
    } else {
        info = lmdif(&lmdif_callback, &ctx, m, n, result.params.data(), fvec.data(), options.ftol, options.xtol,
                     options.gtol, ctx.budget, 0.0, diag.data(), 1, options.step_bound_factor, 0, &nfev, fjac.data(), m,
                     ipvt.data(), qtf.data(), wa1.data(), wa2.data(), wa3.data(), wa4.data());
    }
    result.status = info;
    result.nfev = ctx.evaluations;
    result.njev = njev;
    const bool converged = (info >= 1 && info <= 4) ||
                           (options.machine_precision_is_convergence && info >= 6 && info <= 8);
    if (ctx.non_finite) {
        result.message = kMsgNonFinite;
    } else if (ctx.budget_exhausted || info == 5) {
        result.message = kMsgBudget;
    } else if (!converged) {
        result.message = info >= 6 ? kMsgTolerance : kMsgBudget;
    } else if (!all_finite(fvec.data(), m) || !all_finite(result.params.data(), n)) {
        result.message = kMsgNonFinite;
    } else {
        result.success = true;
        result.message = kMsgConverged;
    }
    result.residuals = std::move(fvec);
    double sum = 0.0;
    for (const double r : result.residuals) sum += r * r;
    result.cost = 0.5 * sum;
    return result;
}

}  // namespace velorim::numerics
