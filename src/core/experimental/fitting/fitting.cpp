#include "core/experimental/fitting/fitting.h"

#include "core/experimental/fitting/evaluation_budget.h"
#include "core/experimental/fitting/number_format.h"
#include "core/experimental/fitting/thermal_lens.h"
#include "base/error.h"
#include "core/experimental/fitting/fit_units.h"
#include "numerics/lm_fit.h"
#include "numerics/trf_fit.h"
#include "base/ordered_parallel.h"
#include "numerics/r_squared.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace velorim::experimental {

namespace {

constexpr double kSmartStopR2 = 0.998;
// Records longer than kThinAbove samples are searched on kThinnedSamples evenly spread samples.
constexpr std::size_t kThinnedSamples = 5000;
// Thinned R² values this close to the best, as a share of the best's 1 − R², are refitted on every
// sample: the thinning moves an R² by about 2 % of 1 − R², so 10 % keeps every model that could
// win on the full record.
constexpr double kThinnedR2Margin = 0.1;
constexpr double kThinnedR2Floor = 1e-9;

// In the fit's own units every parameter is of order one, so a difference step of √ε·max(|p|, 1)
// moves a parameter that starts at a rounding residue of 0.
constexpr double kScaledStepFloor = 1.0;
// Smallest width, as a share of the record's half-range: the guard of the model, far below any
// width a record can resolve.
constexpr double kMinScaledWidth = 1e-12;

const char* const kMsgFitFailed = "O ajuste não convergiu.";
const char* const kRule = "──────────────────────────────";

struct PriorityRule {
    bool (*applies)(const SignalSignature&);
    std::vector<ModelId> models;
};

const std::vector<PriorityRule>& priority_rules() {
    using enum ModelId;
    static const std::vector<PriorityRule> rules = {
        {[](const SignalSignature& s) { return s.tl_like; }, {thermal_lens, thermal_lens_offset, exp_decay, exp_growth}},
        {[](const SignalSignature& s) { return s.oscillatory; }, {sinusoidal, damped_osc}},
        {[](const SignalSignature& s) { return s.single_peak && s.symmetric && !s.heavy_tail; },
         {gaussian, pseudo_voigt, lorentzian}},
        {[](const SignalSignature& s) { return s.single_peak && s.heavy_tail; }, {lorentzian, pseudo_voigt, fano, gaussian}},
        {[](const SignalSignature& s) { return s.single_peak && !s.symmetric && !s.heavy_tail; },
         {gaussian, lorentzian, quadratic, fano}},
        {[](const SignalSignature& s) { return s.multi_peak; }, {double_gaussian, double_lorentzian}},
        {[](const SignalSignature& s) { return s.exp_like; }, {exp_decay, stretched_exp, double_exp}},
        {[](const SignalSignature& s) { return s.sigmoid_like; }, {sigmoid, tanh_func, erf_func}},
        {[](const SignalSignature& s) { return s.monotonic && !s.exp_like && !s.tl_like; }, {linear, power_law, cubic}},
        {[](const SignalSignature& s) { return s.all_positive && s.monotonic; }, {hill, hyperbola, lognormal}},
    };
    return rules;
}

bool in_registry(ModelId id) { return id != ModelId::thermal_lens_shen_full; }

// Parameters the model clips or folds, fitted within the range where they mean what they say:
// the pseudo-Voigt's mixing η in [0, 1] and its widths positive (in the fit's units, where the
// bounds are the same).
struct Bounds {
    std::vector<double> lower;
    std::vector<double> upper;
};

std::optional<Bounds> bounds_of(ModelId model, std::size_t n_params) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (model != ModelId::pseudo_voigt || n_params != 5) return std::nullopt;
    return Bounds{{-inf, -inf, kMinScaledWidth, kMinScaledWidth, 0.0}, {inf, inf, inf, inf, 1.0}};
}

// The initial guess of `name`, taken in the units the fit works in and given back in the
// record's: the guess table's constants (a slope of 1, a width of one deviation) then mean the
// same in metres as in nanometres.
std::vector<double> start_for(ModelId id, std::span<const double> x, std::span<const double> y) {
    const FitUnits units = fit_units_for(id, x, y);
    return to_user_params(id, units, _p0_for(id, to_scaled_x(units, x), to_scaled_y(units, y)));
}

TriedModel tried_entry(ModelId id) {
    TriedModel entry;
    entry.id = id;
    entry.model = model_name(id);
    return entry;
}

std::optional<ParamsAndR2> attempt(const std::function<ParamsAndR2()>& fit, std::string* error = nullptr) {
    try {
        return fit();
    } catch (const Error& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace

const ModelRegistry& _all_models() {
    static const ModelRegistry registry = [] {
        ModelRegistry list;
        for (std::size_t i = 0; i < kModelCount; ++i) {
            if (in_registry(static_cast<ModelId>(i))) list.push_back(static_cast<ModelId>(i));
        }
        return list;
    }();
    return registry;
}

double _r2(std::span<const double> y, std::span<const double> yp) { return numerics::r_squared(y, yp); }

ParamsAndR2 _try(const ModelFunction& func, std::span<const double> x, std::span<const double> y,
                 std::span<const double> p0, int max_evaluations) {
    if (x.size() != y.size()) throw Error(kMsgFitFailed);
    numerics::require_samples_for(p0.size(), y.size());
    const FitUnits units = fit_units_for(func.id(), x, y);
    const std::vector<double> u = to_scaled_x(units, x);
    const std::vector<double> v = to_scaled_y(units, y);
    std::vector<double> start = to_scaled_params(func.id(), units, p0);
    if (!std::all_of(start.begin(), start.end(), [](double q) { return std::isfinite(q); })) throw Error(kMsgFitFailed);
    numerics::LeastSquaresProblem problem;
    problem.n_residuals = v.size();
    problem.residuals = [&](std::span<const double> p, std::span<double> r) {
        func.eval(u, p, r);
        for (std::size_t i = 0; i < r.size(); ++i) r[i] -= v[i];
    };
    if (func.has_jacobian()) {
        problem.jacobian = [&](std::span<const double> p, Eigen::Ref<Eigen::MatrixXd> jac) { func.jacobian(u, p, jac); };
    }
    const std::optional<Bounds> bounds = bounds_of(func.id(), start.size());
    numerics::LeastSquaresResult fit;
    if (bounds) {
        for (std::size_t j = 0; j < start.size(); ++j) start[j] = std::clamp(start[j], bounds->lower[j], bounds->upper[j]);
        numerics::TrfOptions options;
        options.lower = bounds->lower;
        options.upper = bounds->upper;
        options.max_evaluations = max_evaluations;
        fit = numerics::trf_fit(problem, start, options);
    } else {
        numerics::LmOptions options;
        options.max_evaluations = max_evaluations;
        options.step_floor = kScaledStepFloor;
        if (problem.jacobian) options.jacobian = numerics::LmJacobian::analytic;
        fit = numerics::lm_fit(problem, start, options);
    }
    if (!fit.success) throw Error(kMsgFitFailed);
    std::vector<double> popt = to_user_params(func.id(), units, fit.params);
    if (!std::all_of(popt.begin(), popt.end(), [](double p) { return std::isfinite(p); })) throw Error(kMsgFitFailed);
    return {std::move(popt), numerics::r_squared_of_residuals(v, fit.residuals)};
}

ParamsAndR2 _try_smart(const ModelFunction& func, std::span<const double> x, std::span<const double> y,
                       std::span<const double> p0, int max_evaluations) {
    if (func.id() == ModelId::thermal_lens || func.id() == ModelId::thermal_lens_offset) {
        const ThermalLensFit fit = fit_thermal_lens_robust(x, y, model_name(func.id()));
        return {fit.params, fit.r2};
    }
    return _try(func, x, y, p0, max_evaluations);
}

std::vector<ModelId> _priority(const SignalSignature& sig, const ModelRegistry& models) {
    std::vector<ModelId> order;
    auto add = [&](ModelId id) {
        if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
    };
    for (const auto& rule : priority_rules()) {
        if (!rule.applies(sig)) continue;
        for (const ModelId id : rule.models) add(id);
    }
    for (const ModelId id : models) add(id);
    return order;
}

std::optional<FitResult> search_models(std::span<const ModelId> order, const TrialFit& fit,
                                       std::optional<double> stop_above) {
    std::optional<FitResult> best;
    std::vector<TriedModel> tried;
    double best_r2 = -std::numeric_limits<double>::infinity();
    using Trial = std::optional<ParamsAndR2>;
    numerics::run_ordered<Trial>(
        order.size(), [&](std::size_t i) { return fit(order[i]); },
        [&](std::size_t i, Trial& trial) {
            TriedModel entry = tried_entry(order[i]);
            if (trial) {
                entry.popt = trial->first;
                entry.r2 = trial->second;
            } else {
                entry.error = kMsgFitFailed;
            }
            tried.push_back(std::move(entry));
            if (!trial) return false;
            if (trial->second > best_r2) {
                best_r2 = trial->second;
                best = FitResult{std::move(trial->first), ModelFunction(order[i]), std::string(model_name(order[i])),
                                 trial->second};
            }
            return stop_above && best_r2 > *stop_above;
        });
    if (best) best->tried = std::move(tried);
    return best;
}

namespace {

bool is_search(std::string_view fit_type) { return fit_type == kSmartFit || fit_type == kAutomaticFit; }

std::vector<ModelId> search_order(std::string_view fit_type, std::span<const double> x, std::span<const double> y) {
    if (fit_type == kSmartFit) return _priority(_signature(x, y), _all_models());
    return _all_models();
}

std::optional<double> search_stop(std::string_view fit_type) {
    return fit_type == kSmartFit ? std::optional<double>(kSmartStopR2) : std::nullopt;
}

// Why each model's trial failed; each trial writes only its own model's entry.
using TrialErrors = std::array<std::string, kModelCount>;

// One trial of the search: the smart search hands the thermal-lens forms to the robust fit.
TrialFit search_trial(std::string_view fit_type, std::span<const double> x, std::span<const double> y,
                      TrialErrors& errors, int max_evaluations) {
    const bool smart = fit_type == kSmartFit;
    return [smart, x, y, &errors, max_evaluations](ModelId id) {
        const std::vector<double> p0 = start_for(id, x, y);
        const ModelFunction func(id);
        return attempt(
            [&] { return smart ? _try_smart(func, x, y, p0, max_evaluations) : _try(func, x, y, p0, max_evaluations); },
            &errors[static_cast<std::size_t>(id)]);
    };
}

void add_trial_errors(std::vector<TriedModel>& tried, const TrialErrors& errors) {
    for (TriedModel& t : tried) {
        const std::string& reason = errors[static_cast<std::size_t>(t.id)];
        if (!t.fitted() && !reason.empty()) t.error = reason;
    }
}

std::pair<std::vector<double>, std::vector<double>> thinned(std::span<const double> x, std::span<const double> y) {
    std::vector<double> xt(kThinnedSamples), yt(kThinnedSamples);
    const double step = static_cast<double>(x.size() - 1) / static_cast<double>(kThinnedSamples - 1);
    for (std::size_t k = 0; k < kThinnedSamples; ++k) {
        const auto i = static_cast<std::size_t>(std::llround(static_cast<double>(k) * step));
        xt[k] = x[i];
        yt[k] = y[i];
    }
    return {std::move(xt), std::move(yt)};
}

// The search of a long record. Every model is tried on an evenly thinned copy, so that a model
// that cannot fit spends its budget on a few thousand samples instead of a million. The models
// whose thinned R² comes close to the best (within what the thinning's own noise can change)
// are refitted on every sample from where they ended, and the search's rule picks among those.
// Every weighed model appears in the result's trials: the finalists as refitted, the others with
// the parameters of the thinned fit, and all with their figures over every sample.
std::optional<FitResult> search_thinned(std::span<const double> x, std::span<const double> y, std::string_view fit_type,
                                        int max_evaluations) {
    const auto [xt, yt] = thinned(x, y);
    const std::vector<ModelId> order = search_order(fit_type, xt, yt);
    TrialErrors errors;
    const TrialFit trial = search_trial(fit_type, xt, yt, errors, max_evaluations);
    std::vector<std::optional<ParamsAndR2>> trials(order.size());
    search_models(
        order,
        [&](ModelId id) {
            const auto slot = static_cast<std::size_t>(std::find(order.begin(), order.end(), id) - order.begin());
            trials[slot] = trial(id);
            return trials[slot];
        },
        search_stop(fit_type));
    // The trials the search weighed: up to the first success after which the best passed the stop.
    const std::optional<double> stop = search_stop(fit_type);
    std::size_t weighed = 0;
    double best = -std::numeric_limits<double>::infinity();
    while (weighed < order.size()) {
        const auto& t = trials[weighed++];
        if (!t) continue;
        if (t->second > best) best = t->second;
        if (stop && best > *stop) break;
    }
    if (!std::isfinite(best)) return std::nullopt;
    const double margin = kThinnedR2Margin * (1.0 - best) + kThinnedR2Floor;
    std::vector<ModelId> finalists;
    std::vector<std::vector<double>> starts;
    for (std::size_t i = 0; i < weighed; ++i) {
        if (trials[i] && trials[i]->second >= best - margin) {
            finalists.push_back(order[i]);
            starts.push_back(trials[i]->first);
        }
    }
    std::optional<FitResult> winner = search_models(
        finalists,
        [&](ModelId id) -> std::optional<ParamsAndR2> {
            const auto slot = static_cast<std::size_t>(std::find(finalists.begin(), finalists.end(), id) - finalists.begin());
            const ModelFunction func(id);
            // The smart search's thermal-lens forms are refitted as it fits them, by the robust fit.
            const bool robust = fit_type == kSmartFit;
            if (auto refit = attempt([&] {
                    return robust ? _try_smart(func, x, y, starts[slot], max_evaluations)
                                  : _try(func, x, y, starts[slot], max_evaluations);
                })) {
                return refit;
            }
            return ParamsAndR2{starts[slot], _r2(y, func(x, starts[slot]))};
        },
        stop);
    if (!winner) return winner;
    std::vector<TriedModel> tried;
    for (std::size_t i = 0; i < weighed; ++i) {
        const auto refit =
            std::find_if(winner->tried.begin(), winner->tried.end(), [&](const TriedModel& t) { return t.id == order[i]; });
        if (refit != winner->tried.end()) {
            tried.push_back(*refit);
            continue;
        }
        TriedModel entry = tried_entry(order[i]);
        if (trials[i]) {
            entry.popt = trials[i]->first;
        } else {
            const std::string& reason = errors[static_cast<std::size_t>(order[i])];
            entry.error = reason.empty() ? kMsgFitFailed : reason;
        }
        tried.push_back(std::move(entry));
    }
    winner->tried = std::move(tried);
    return winner;
}

}  // namespace

std::optional<FitResult> apply_fit(std::span<const double> x, std::span<const double> y, std::string_view fit_type,
                                   std::size_t thin_above, int max_evaluations) {
    if (is_search(fit_type)) {
        std::optional<FitResult> best;
        if (x.size() == y.size() && x.size() > thin_above && x.size() > kThinnedSamples) {
            best = search_thinned(x, y, fit_type, max_evaluations);
        } else {
            TrialErrors errors;
            best = search_models(search_order(fit_type, x, y), search_trial(fit_type, x, y, errors, max_evaluations),
                                 search_stop(fit_type));
            if (best) add_trial_errors(best->tried, errors);
        }
        if (best) add_comparison_figures(best->tried, x, y, fit_type == kSmartFit);
        return best;
    }
    const std::optional<ModelFunction> func = model_by_name(fit_type);
    if (!func || !in_registry(func->id())) return std::nullopt;
    const std::vector<double> p0 = start_for(func->id(), x, y);
    const std::optional<ParamsAndR2> fit = attempt([&] { return _try(*func, x, y, p0, max_evaluations); });
    if (!fit) return std::nullopt;
    return FitResult{fit->first, *func, std::string(fit_type), fit->second};
}

std::string format_result(std::string_view name, std::span<const double> popt, double r2) {
    std::string text = "Modelo: " + std::string(name) + "\nR² = " + format_fixed(r2, 6) + "\n" + kRule;
    const std::optional<ModelFunction> model = model_by_name(name);
    const std::size_t lines = model ? std::min(model->param_count(), popt.size()) : popt.size();
    const std::vector<std::string> names = parameter_labels(name, lines);
    for (std::size_t i = 0; i < lines; ++i) text += "\n  " + names[i] + " = " + format_exponent(popt[i], 5);
    return text;
}

}  // namespace velorim::experimental
