/*
 * Fits thermal-lens transients by running a bounded least-squares fit from a grid of starting
 * points and keeping the best result. Both public fits follow the same path: drop samples at
 * negative times, estimate intensity, theta and tc from the ends of the record, multiply the
 * estimates by fixed factors into a grid, and hand it to multi_start. The winning parameters are
 * then turned into an equation text and a list of derived values. format_tl_result later reads
 * that list by key, so the keys written by the fits and those it looks up must agree.
 */
#include "core/experimental/fitting/thermal_lens.h"

#include "core/experimental/fitting/evaluation_budget.h"
#include "core/experimental/fitting/number_format.h"
#include "base/error.h"
#include "base/ordered_parallel.h"
#include "numerics/r_squared.h"
#include "numerics/trf_fit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace velorim::experimental {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kTinyIntensity = 1e-30;
constexpr double kMinTc = 1e-12;

// Each factor multiplies an estimate taken from the data, giving 3 × 5 × 5 = 75 starts. List order
// is also the order in which starts are weighed, so reordering can change the winner when the
// search stops early. The negative theta factors try the sign opposite to the estimate.
constexpr double kRobustIntensityFactors[] = {1.0, 1.3, 0.6};
constexpr double kRobustThetaFactors[] = {0.2, 1.0, 1.8, -0.5, -1.0};
constexpr double kRobustTcFactors[] = {0.05, 0.3, 1.0, 3.0, 0.01};
constexpr double kRobustThetaBound = 20.0;
constexpr double kRobustTcSpans = 5.0;

// These give 2 × 4 × 5 = 40 starts. Theta has no negative factors here, but the bounds still let a
// fit move to a negative value.
constexpr double kFullIntensityFactors[] = {1.0, 1.2};
constexpr double kFullThetaFactors[] = {0.3, 1.0, 2.0, 4.0};
constexpr double kFullTcFactors[] = {0.05, 0.2, 0.6, 1.5, 4.0};
constexpr double kFullThetaBound = 50.0;
constexpr double kFullTcSpans = 10.0;


const char* const kMsgRobustFailed =
    "Ajuste de Lente Térmica falhou em todos os pontos de partida.\n"
    "Verifique se os dados correspondem a um sinal I(t) de LT.";
const char* const kMsgFullFailed = "Ajuste Shen completo falhou em todos os pontos de partida.";
constexpr std::string_view kIgnoredKey = "ignored_t_lt_0";
constexpr std::string_view kClockStopKey = "clock_stop_s";

const char* const kShenEquation = "I(t)=I0·[1−(θ/2)·arctan(2mV/(((1+2M)²+V²)(tc/2t)+1+2m+V²))]²";

struct Best {
    std::vector<double> params;
    // Minus infinity lets the first converged start win even with a negative R², while a NaN never
    // compares greater and is never kept.
    double r2 = -kInf;
    bool found = false;
    std::size_t starts = 0;
    std::optional<double> clock_stop_s;  // when the clock ended the search early
};

// Only differences between two readings mean anything. A steady clock is not moved by changes to
// the system time.
double wall_seconds() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// What a worker hands to the ordered decision step. A start that ran without converging is usable
// but not successful, and carries its work with no parameters.
struct StartOutcome {
    bool usable = false;  // false: the start was refused (outside the bounds, not finite there)
    bool success = false;
    std::vector<double> params;
    double r2 = 0.0;
    double work = 0.0;
};

// Fits every start within the bounds and keeps the strictly best R², deciding start by start in
// grid order; the starts themselves run side by side on the shared workers.
Best multi_start(const ModelFunction& func, std::span<const double> x, std::span<const double> y,
                 const std::vector<std::vector<double>>& starts, const numerics::TrfOptions& options,
                 const MultiStartLimits& limits) {
    const auto clock = limits.clock ? limits.clock : std::function<double()>(wall_seconds);
    numerics::LeastSquaresProblem problem;
    problem.n_residuals = y.size();
    // Residuals are model minus data, so the model's Jacobian serves as theirs without a change of
    // sign.
    problem.residuals = [&](std::span<const double> p, std::span<double> r) {
        func.eval(x, p, r);
        for (std::size_t i = 0; i < r.size(); ++i) r[i] -= y[i];
    };
    problem.jacobian = [&](std::span<const double> p, Eigen::Ref<Eigen::MatrixXd> jac) { func.jacobian(x, p, jac); };
    Best best;
    double work = 0.0;
    const double started = clock();
    numerics::run_ordered<StartOutcome>(
        starts.size(),
        [&](std::size_t i) {
            StartOutcome outcome;
            numerics::LeastSquaresResult fit;
            try {
                fit = numerics::trf_fit(problem, starts[i], options);
            } catch (const Error&) {
                // One refused start must not end the whole search; it returns with usable still
                // false and adds neither to the count nor to the work.
                return outcome;
            }
            outcome.usable = true;
            outcome.success = fit.success;
            // Cost is counted in sample evaluations. With 1,000,000 samples, 100 residual and 50
            // Jacobian evaluations cost 1.5e8, so under a budget of 3e9 twenty such starts just
            // reach the limit and the twenty-first ends the search.
            outcome.work = static_cast<double>(fit.nfev + fit.njev) * static_cast<double>(y.size());
            if (fit.success) {
                outcome.r2 = numerics::r_squared_of_residuals(y, fit.residuals);
                outcome.params = std::move(fit.params);
            }
            return outcome;
        },
        [&](std::size_t i, StartOutcome& outcome) {
            if (!outcome.usable) return false;
            ++best.starts;
            const double elapsed = clock() - started;
            // Starts that run out of evaluations also spend the budget: on data that no start
            // can fit, the search must still end.
            work += outcome.work;
            // The strict comparison keeps the earlier start on a tie, so the result does not
            // depend on which worker finished first.
            if (outcome.success && outcome.r2 > best.r2) {
                best.r2 = outcome.r2;
                best.params = std::move(outcome.params);
                best.found = true;
            }
            // Quality and budget are tested before the clock, so clock_stop_s is set only when
            // time alone ended the search.
            if (best.r2 > limits.stop_r2 || work > limits.work_budget) return true;
            // After the last start there is nothing left to cut short, so a slow but complete
            // search is not reported as interrupted.
            if (elapsed > limits.clock_limit_s && i + 1 < starts.size()) {
                best.clock_stop_s = elapsed;
                return true;
            }
            return false;
        });
    return best;
}

// The samples a fit uses: those at t ≥ 0 (a not-a-number t stays, for the fit to refuse).
struct FitSamples {
    std::vector<double> x_kept, y_kept;
    // These view either the caller's arrays or the two vectors above. Moving the struct keeps them
    // valid because a moved vector keeps its buffer, but a copy would still view the vectors of
    // its source.
    std::span<const double> x, y;
    std::size_t ignored = 0;
};

FitSamples non_negative_time(std::span<const double> x, std::span<const double> y) {
    FitSamples s;
    s.ignored = static_cast<std::size_t>(std::count_if(x.begin(), x.end(), [](double t) { return t < 0.0; }));
    // With nothing to drop, no samples are copied, and the caller's arrays must outlive the
    // result.
    if (s.ignored == 0) {
        s.x = x;
        s.y = y;
        return s;
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i] < 0.0) continue;
        s.x_kept.push_back(x[i]);
        s.y_kept.push_back(y[i]);
    }
    s.x = s.x_kept;
    s.y = s.y_kept;
    return s;
}

// What the fit left out or cut short, after the documented keys.
void append_search_notes(DerivedMap& extra, const FitSamples& samples, const Best& best) {
    // Both keys are added only when they apply, so their presence alone tells format_tl_result to
    // print a note. The count is stored as a double because the variant has no integer type.
    if (samples.ignored > 0) extra.emplace_back(std::string(kIgnoredKey), static_cast<double>(samples.ignored));
    if (best.clock_stop_s) extra.emplace_back(std::string(kClockStopKey), *best.clock_stop_s);
}

// Needs at least one sample. A zero first sample would make every starting intensity zero, so the
// largest magnitude stands in; the result is zero only when the whole signal is. The sign of y[0]
// is kept, and callers take the absolute value for their starts.
double first_intensity(std::span<const double> y) {
    if (y[0] != 0.0) return y[0];
    double largest = 0.0;
    for (const double v : y) largest = std::max(largest, std::abs(v));
    return largest;
}

// The order inside each start is intensity, theta, tc and then the optional offset, which must
// match the model's parameters and the bounds. tc varies fastest and intensity slowest, and this
// sets the order of the search.
std::vector<std::vector<double>> grid(std::span<const double> intensities, std::span<const double> thetas,
                                      std::span<const double> tcs, std::optional<double> offset) {
    std::vector<std::vector<double>> starts;
    for (const double i : intensities) {
        for (const double t : thetas) {
            for (const double c : tcs) {
                std::vector<double> start{i, t, c};
                if (offset) start.push_back(*offset);
                starts.push_back(std::move(start));
            }
        }
    }
    return starts;
}

// I_0, I_inf, Irel, theta and tc of the fitted curve.
DerivedMap intensity_map(const ModelFunction& func, std::span<const double> params, std::span<const double> x) {
    // The curve is evaluated at the first and last times used in the fit, so I_0 and I_inf are its
    // values there, not limits at zero and infinite time.
    const double ends_x[2] = {x.front(), x.back()};
    double ends[2];
    func.eval(ends_x, params, ends);
    const double irel = std::abs(ends[0]) > kTinyIntensity ? ends[1] / ends[0] : std::nan("");
    return {{"I_0", ends[0]}, {"I_inf", ends[1]}, {"Irel", irel}, {"theta", params[1]}, {"tc", params[2]}};
}

std::string robust_equation(std::span<const double> p, bool offset) {
    std::string text = "I(t) = " + format_exponent(p[0], 4) + " · [1 − " + format_fixed(p[1], 4) + " / (1 + 2·" +
                       format_exponent(p[2], 4) + "/t)]²";
    if (offset) text += " + " + format_exponent(p[3], 4);
    return text;
}

}  // namespace

// Scans in insertion order and returns the first match, or null when the key is absent. The
// pointer refers into the map and is lost if the map is changed or destroyed.
const DerivedValue* find_derived(const DerivedMap& extra, std::string_view key) {
    for (const auto& [name, value] : extra) {
        if (name == key) return &value;
    }
    return nullptr;
}

ThermalLensFit fit_thermal_lens_robust(std::span<const double> x_all, std::span<const double> y_all,
                                       std::string_view model, const MultiStartLimits& limits) {
    if (y_all.empty() || x_all.size() != y_all.size()) throw Error(kMsgRobustFailed);
    const FitSamples samples = non_negative_time(x_all, y_all);
    const std::span<const double> x = samples.x, y = samples.y;
    if (y.empty()) throw Error(kMsgRobustFailed);
    const bool offset = model != model_name(ModelId::thermal_lens);
    const ModelFunction func(offset ? ModelId::thermal_lens_offset : ModelId::thermal_lens);
    // The count is taken after negative times are dropped, so the check covers the samples that
    // really enter the fit.
    numerics::require_samples_for(func.param_count(), y.size());
    const double i0 = first_intensity(y);
    const double i_inf = y.back();
    const double c_est = *std::min_element(y.begin(), y.end());
    const double ratio = std::abs(i0) > kTinyIntensity ? i_inf / i0 : 0.5;
    // At long times the simple form tends to I0·(1 − θ)², so theta is one minus the root of the
    // end-to-start ratio. A fall from 1.0 to 0.64 gives 1 − 0.8 = 0.2, and a rising signal gives a
    // negative value. The floor of 1e-6 keeps the root defined when the ratio is negative.
    const double theta_est = 1.0 - std::sqrt(std::max(ratio, 1e-6));
    const double xspan = x.back() - x.front();
    // Relies on samples in time order. A span of 8 gives an estimate of 2, starts at 0.1, 0.6, 2,
    // 6 and 0.02, and an upper bound of 40.
    const double tc_est = xspan / 4.0;

    std::vector<double> intensities, thetas, tcs;
    for (const double f : kRobustIntensityFactors) intensities.push_back(std::abs(i0) * f);
    for (const double f : kRobustThetaFactors) thetas.push_back(theta_est * f);
    for (const double f : kRobustTcFactors) tcs.push_back(tc_est * f);
    const auto starts = grid(intensities, thetas, tcs, offset ? std::optional<double>(c_est) : std::nullopt);

    numerics::TrfOptions options;
    options.lower = {0.0, -kRobustThetaBound, kMinTc};
    options.upper = {kInf, kRobustThetaBound, kRobustTcSpans * xspan};
    // The offset may take either sign. Its bounds must be appended after the other three, as the
    // fourth entry of each start is.
    if (offset) {
        options.lower.push_back(-kInf);
        options.upper.push_back(kInf);
    }
    options.max_evaluations = kBoundedFitEvaluationBudget;
    const Best best = multi_start(func, x, y, starts, options, limits);
    if (!best.found) throw Error(kMsgRobustFailed);

    ThermalLensFit fit{best.params, func, best.r2, robust_equation(best.params, offset), {}};
    fit.starts = best.starts;
    fit.extra = intensity_map(func, best.params, x);
    fit.extra.emplace_back("model", std::string(model_name(func.id())));
    fit.extra.emplace_back("eq", fit.equation);
    append_search_notes(fit.extra, samples, best);
    return fit;
}

ThermalLensFit fit_shen_full(std::span<const double> x_all, std::span<const double> y_all, double m,
                             std::optional<double> M, double V, std::optional<double> beam_radius_m,
                             const MultiStartLimits& limits) {
    if (y_all.empty() || x_all.size() != y_all.size()) throw Error(kMsgFullFailed);
    const FitSamples samples = non_negative_time(x_all, y_all);
    const std::span<const double> x = samples.x, y = samples.y;
    if (y.empty()) throw Error(kMsgFullFailed);
    const ModelFunction func = make_shen_full(m, M, V);
    numerics::require_samples_for(func.param_count(), y.size());
    const ShenGeometry geometry = *func.geometry();
    const double i0 = first_intensity(y);
    const double ratio = y[0] != 0.0 ? y.back() / y[0] : 0.7;
    // The factor of 2 undoes the θ/2 in the full equation. An end ratio of 0.81 gives 2·(1 − 0.9)
    // = 0.2. A rising signal would give a negative estimate, so it is raised to 0.05 and the
    // starts stay positive.
    const double theta_est = std::max(0.05, 2.0 * (1.0 - std::sqrt(std::max(ratio, 1e-6))));
    const double span = x.back() - x.front();
    // A zero span would put the upper bound of tc at 0, below its lower bound, and make every
    // starting tc zero.
    const double xspan = span == 0.0 ? 1.0 : span;
    const double tc_est = xspan / 4.0;

    std::vector<double> intensities, thetas, tcs;
    for (const double f : kFullIntensityFactors) intensities.push_back(std::abs(i0) * f);
    for (const double f : kFullThetaFactors) thetas.push_back(theta_est * f);
    for (const double f : kFullTcFactors) tcs.push_back(tc_est * f);

    numerics::TrfOptions options;
    options.lower = {0.0, -kFullThetaBound, kMinTc};
    options.upper = {kInf, kFullThetaBound, kFullTcSpans * xspan};
    options.max_evaluations = kBoundedFitEvaluationBudget;
    const Best best = multi_start(func, x, y, grid(intensities, thetas, tcs, std::nullopt), options, limits);
    if (!best.found) throw Error(kMsgFullFailed);

    const double tc = best.params[2];
    std::optional<double> diffusivity;
    // Without a non-zero radius the value stays empty, and both the D line of the equation and the
    // D entry are left out. A radius of 4e-5 with tc = 4e-3 gives 1.6e-9 / 1.6e-2 = 1e-7.
    if (beam_radius_m && *beam_radius_m != 0.0 && tc > 0) diffusivity = *beam_radius_m * *beam_radius_m / (4.0 * tc);

    std::string equation = std::string(kShenEquation) + "\nI0=" + format_exponent(best.params[0], 4) +
                           "  θ=" + format_fixed(best.params[1], 4) + "  tc=" + format_exponent(tc, 4) +
                           "\nm=" + format_general(geometry.m) + "  M=" + format_general(geometry.M) +
                           "  V=" + format_general(geometry.V);
    if (diffusivity) equation += "\nD = ωₑ²/(4·tc) = " + format_exponent(*diffusivity, 4);

    ThermalLensFit fit{best.params, func, best.r2, equation, {}};
    fit.starts = best.starts;
    fit.extra = intensity_map(func, best.params, x);
    fit.extra.emplace_back("m", geometry.m);
    fit.extra.emplace_back("M", geometry.M);
    fit.extra.emplace_back("V", geometry.V);
    fit.extra.emplace_back("model", std::string(kShenFullName));
    if (diffusivity) fit.extra.emplace_back("D", *diffusivity);
    fit.extra.emplace_back("eq", equation);
    append_search_notes(fit.extra, samples, best);
    return fit;
}

std::string format_tl_result(std::span<const double> popt, double r2, std::string_view model, const DerivedMap& extra) {
    std::string text = "Modelo: " + std::string(model) + "\nR² = " + format_fixed(r2, 6) + "\n";
    // Entries are optional and may hold either type, so each lookup checks for presence and for
    // the expected type before reading. A missing entry only drops its line from the text.
    if (const DerivedValue* eq = find_derived(extra, "eq"); eq && std::holds_alternative<std::string>(*eq)) {
        text += std::get<std::string>(*eq) + "\n";
    }
    text += "──────────────────────────────";
    const std::vector<std::string> labels = parameter_labels(model, popt.size());
    for (std::size_t i = 0; i < popt.size(); ++i) text += "\n  " + labels[i] + " = " + format_exponent(popt[i], 5);
    if (const DerivedValue* irel = find_derived(extra, "Irel"); irel && std::holds_alternative<double>(*irel)) {
        text += "\n  I(∞)/I(0) = " + format_fixed(std::get<double>(*irel), 4);
    }
    if (const DerivedValue* ignored = find_derived(extra, kIgnoredKey); ignored && std::holds_alternative<double>(*ignored)) {
        const auto count = static_cast<long long>(std::get<double>(*ignored));
        text += "\n  (" + std::to_string(count) + (count == 1 ? " amostra com t < 0 ignorada)" : " amostras com t < 0 ignoradas)");
    }
    if (const DerivedValue* stop = find_derived(extra, kClockStopKey); stop && std::holds_alternative<double>(*stop)) {
        text += "\n  (busca interrompida pelo relógio após " + format_fixed(std::get<double>(*stop), 1) + " s)";
    }
    return text;
}

}  // namespace velorim::experimental
