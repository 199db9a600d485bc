#pragma once
// Fitting one signal: a named catalogue model, the best of all models, or the smart search that
// tries first the models the signal's shape suggests. The winner is chosen by R².
#include "core/experimental/fitting/evaluation_budget.h"
#include "core/experimental/fitting/models.h"
#include "core/experimental/fitting/signature.h"
#include "core/experimental/fitting/tried_models.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velorim::experimental {

inline constexpr std::string_view kSmartFit = "Ajuste Inteligente (IA)";
inline constexpr std::string_view kAutomaticFit = "Automático (Melhor Ajuste)";

struct FitResult {
    std::vector<double> popt;
    ModelFunction func;
    std::string name;
    double r2 = 0.0;
    // The smart and automatic searches: every model weighed, in trial order, the winner among
    // them; empty for the fit of one named model.
    std::vector<TriedModel> tried{};
};

using ModelRegistry = std::vector<ModelId>;
using ParamsAndR2 = std::pair<std::vector<double>, double>;

// Catalogue models 1–25 in catalogue order (the full Shen model is not fitted this way).
const ModelRegistry& _all_models();

double _r2(std::span<const double> y, std::span<const double> yp);

// Levenberg–Marquardt from p0 within max_evaluations, in the centred and scaled
// units of fit_units.h (so any units of x and y give the same fit); the pseudo-Voigt goes to the
// bounded trust-region fit with η in [0, 1] and positive widths. R² is taken in those units.
// Throws velorim::Error when the fit fails or there are more parameters than samples.
ParamsAndR2 _try(const ModelFunction& func, std::span<const double> x, std::span<const double> y,
                 std::span<const double> p0, int max_evaluations = kFitEvaluationBudget);
// As _try, except that the two thermal-lens forms go to the robust multi-start fit (and its
// own budget).
ParamsAndR2 _try_smart(const ModelFunction& func, std::span<const double> x, std::span<const double> y,
                       std::span<const double> p0, int max_evaluations = kFitEvaluationBudget);

// All 25 registry models in the order the smart search tries them.
std::vector<ModelId> _priority(const SignalSignature& sig, const ModelRegistry& models);

// Above this many samples the smart and automatic searches choose the model on an evenly thinned
// copy of the record and refit only the winner on every sample.
inline constexpr std::size_t kThinAbove = 20000;

// The fit of `fit_type`: smart, automatic, a registry name, or nothing for any other text. Each
// model is fitted within max_evaluations, as _try fits it. Errors of the signature or of an
// initial guess (fewer than two samples) reach the caller.
std::optional<FitResult> apply_fit(std::span<const double> x, std::span<const double> y, std::string_view fit_type,
                                   std::size_t thin_above = kThinAbove, int max_evaluations = kFitEvaluationBudget);

// One fit per model, in order; the strictly best R² wins (a not-a-number R² never does), and the
// search ends after a successful fit once the best R² exceeds `stop_above`. The fits run side by side
// on the shared workers (`fit` is called from several threads) but are weighed in order; fits past
// the end are cancelled and never count. The result's `tried` lists the weighed ones with their
// parameters and R² (a failed one with its error), without the comparison figures.
using TrialFit = std::function<std::optional<ParamsAndR2>(ModelId model)>;
std::optional<FitResult> search_models(std::span<const ModelId> order, const TrialFit& fit,
                                       std::optional<double> stop_above);

// The result box: model, R² and one line per parameter with its label.
std::string format_result(std::string_view name, std::span<const double> popt, double r2);

}  // namespace velorim::experimental
