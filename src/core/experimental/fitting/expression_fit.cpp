/*
 * Fits a written expression to measured points by least squares. The settings are checked against
 * the resolved method, the expression is compiled once, and a residual function built on it drives
 * either Levenberg–Marquardt or the trust-region solver. The fitted parameters then go through the
 * model again for R², and through the same residual function for their uncertainties. A failed
 * check or fit leaves as an Error.
 */
#include "core/experimental/fitting/expression_fit.h"

#include "core/experimental/fitting/evaluation_budget.h"
#include "core/experimental/fitting/fit_uncertainty.h"
#include "core/expr/compiled_expression.h"
#include "base/error.h"
#include "numerics/lm_fit.h"
#include "numerics/r_squared.h"
#include "numerics/trf_fit.h"

#include <algorithm>
#include <limits>

namespace velorim::experimental {

namespace {

const char* const kMsgStartCount = "É preciso um valor inicial por parâmetro.";
const char* const kMsgLimitCount = "É preciso um limite por parâmetro.";
const char* const kMsgLmWithLimits = "O método de Levenberg–Marquardt não aceita limites.";
const char* const kMsgBudget = "O limite de avaliações do modelo deve ser positivo.";
const char* const kMsgChannels = "Os canais x e y têm tamanhos diferentes.";

// Expects the method already resolved. Either side of the limits may be absent, but a given one
// needs a value per name: with two names, lower = {0} is refused, while an empty lower with upper
// = {1, 2} passes.
void check(const ExpressionFitSettings& s, std::span<const double> x, std::span<const double> y, FitMethod method) {
    if (x.size() != y.size()) throw Error(kMsgChannels);
    if (s.p0.size() != s.names.size()) throw Error(kMsgStartCount);
    for (const auto* limits : {&s.lower, &s.upper}) {
        if (!limits->empty() && limits->size() != s.names.size()) throw Error(kMsgLimitCount);
    }
    if (method == FitMethod::lm && (!s.lower.empty() || !s.upper.empty())) throw Error(kMsgLmWithLimits);
    if (s.max_evaluations && *s.max_evaluations < 1) throw Error(kMsgBudget);
}

}  // namespace

ExpressionFit fit_expression(std::span<const double> x, std::span<const double> y, const ExpressionFitSettings& settings) {
    const bool bounded = !settings.lower.empty() || !settings.upper.empty();
    // A limit on one side is enough to select the trust-region method. An explicit choice wins
    // over this, which is why check still has to refuse lm with limits.
    const FitMethod method = settings.method.value_or(bounded ? FitMethod::trf : FitMethod::lm);
    check(settings, x, y, method);
    const int budget = settings.max_evaluations.value_or(method == FitMethod::lm ? kFitEvaluationBudget
                                                                                  : kBoundedFitEvaluationBudget);

    const expr::CompiledExpression model = expr::compile_with_slots(settings.expression, settings.names);
    numerics::LeastSquaresProblem problem;
    problem.n_residuals = y.size();
    // An evaluation error (a degree out of range coming from a parameter) reads as a value that is
    // not a number, which the solvers reject like any other.
    problem.residuals = [&](std::span<const double> p, std::span<double> r) {
        try {
            // r first receives the model values and is then reduced by y in place, so a model
            // value of 5 against a measured 3 leaves 2.
            model.eval(x, p, r);
            for (std::size_t i = 0; i < r.size(); ++i) r[i] -= y[i];
        } catch (const Error&) {
            // The whole vector is overwritten, since eval may have filled part of it before
            // throwing.
            std::fill(r.begin(), r.end(), std::numeric_limits<double>::quiet_NaN());
        }
    };
    numerics::LeastSquaresResult fit;
    if (method == FitMethod::lm) {
        fit = numerics::lm_fit(problem, settings.p0, numerics::lm_precise_options(budget));
    } else {
        numerics::TrfOptions options;
        options.lower = settings.lower;
        options.upper = settings.upper;
        options.max_evaluations = budget;
        fit = numerics::trf_fit(problem, settings.p0, options);
    }
    if (!fit.success) throw Error(fit.message);
    std::vector<double> values(x.size());
    model.eval(x, fit.params, values);
    const double r2 = numerics::r_squared(y, values);
    // Must run before the return below, which moves fit.params away.
    numerics::FitStatistics statistics = fit_uncertainty(problem.residuals, y.size(), fit.params, r2);
    return {std::move(fit.params), r2, fit.cost, fit.nfev, std::move(statistics)};
}

}  // namespace velorim::experimental
