#include "core/experimental/raman/raman.h"

#include "core/experimental/fitting/evaluation_budget.h"
#include "core/experimental/raman/raman_peaks.h"
#include "base/cancellation.h"
#include "base/error.h"
#include "numerics/find_peaks.h"
#include "numerics/lm_fit.h"
#include "numerics/r_squared.h"
#include "numerics/trf_fit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace velorim::experimental {

namespace {

constexpr int kMaxPeaks = 8;
constexpr double kDetectionLevel = 0.15;    // fraction of the y span above the base
constexpr std::size_t kMinPeakDistance = 3;
constexpr double kMinStartAmplitude = 0.05;  // fraction of the y span
constexpr double kPaddingAmplitude = 0.1;    // fraction of the y span
constexpr double kMinWidthShare = 1e-6;     // of the x span: the narrowest a peak may be
constexpr double kStartEta = 0.5;
// The fewest bounded iterations the work budget must afford before a fit is tried at all.
constexpr double kMinBoundedEvaluations = 20;

constexpr const char* kFailurePrefix = "Deconvolução falhou: ";
constexpr const char* kOutsideTheSpectrum =
    "o ajuste sem limites levou picos para fora do espectro (posição, largura ou amplitude impossíveis).";
constexpr const char* kCancelled = "o ajuste foi cancelado.";

std::size_t clamp_peak_count(double n_peaks) {
    if (std::isnan(n_peaks)) return 1;
    const double whole = std::trunc(std::clamp(n_peaks, -1.0, static_cast<double>(kMaxPeaks)));
    return static_cast<std::size_t>(std::max(1.0, whole));
}

struct ValueRange {
    double base;  // min y
    double span;  // max y − min y
};

// Not-a-number samples make both not a number (no peak is then detected and the fit fails).
ValueRange value_range(std::span<const double> y) {
    if (std::any_of(y.begin(), y.end(), [](double v) { return std::isnan(v); })) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    const auto [lo, hi] = std::minmax_element(y.begin(), y.end());
    return {*lo, *hi - *lo};
}

std::vector<std::size_t> start_indexes(std::span<const double> y, std::size_t n, double base, double span_y) {
    const std::size_t count = y.size();
    numerics::PeakCriteria criteria;
    criteria.min_height = base + kDetectionLevel * span_y;
    criteria.min_distance = std::max(kMinPeakDistance, count / (3 * n));
    std::vector<std::size_t> found = numerics::find_peaks(y, criteria);

    if (found.size() < n) {
        for (std::size_t k = 1; k <= n; ++k) found.push_back(k * (count - 1) / (n + 1));
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        if (found.size() > n) found.resize(n);
        return found;
    }
    std::stable_sort(found.begin(), found.end(), [&](std::size_t a, std::size_t b) { return y[a] > y[b]; });
    found.resize(n);
    std::sort(found.begin(), found.end());
    return found;
}

// The fit runs where x spans [0, 1] and y spans 1, so that neither the width floor nor the
// difference steps depend on the spectrum's units.
struct Scaling {
    double x_offset = 0.0, x_scale = 1.0, y_scale = 1.0;
};

Scaling scaling_of(std::span<const double> x, const ValueRange& range) {
    auto usable = [](double scale) { return std::isfinite(scale) && scale > 0.0; };
    Scaling s;
    s.x_offset = std::isfinite(x.front()) ? x.front() : 0.0;
    const double x_span = x.back() - x.front();
    if (usable(x_span)) s.x_scale = x_span;
    if (usable(range.span)) s.y_scale = range.span;
    return s;
}

std::vector<double> scaled(std::span<const double> v, double offset, double scale) {
    std::vector<double> out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = (v[i] - offset) / scale;
    return out;
}

// Fitted parameters back in the spectrum's units, widths as magnitudes (the shapes read |w|).
std::vector<double> to_data_units(std::vector<double> p, const PeakShapeInfo& shape, const Scaling& s) {
    const std::size_t k = shape.n_params;
    for (std::size_t j = 0; j + k <= p.size(); j += k) {
        p[j] *= s.y_scale;
        p[j + 1] = s.x_offset + s.x_scale * p[j + 1];
        p[j + 2] = std::abs(p[j + 2]) * s.x_scale;
        if (shape.shape == PeakShape::pseudo_voigt) p[j + 3] = std::abs(p[j + 3]) * s.x_scale;
    }
    return p;
}

struct StartAndBounds {
    std::vector<double> p0, lower, upper;
};

StartAndBounds start_and_bounds(std::span<const double> x, std::span<const double> y, std::size_t n,
                                const PeakShapeInfo& shape, double base, double span_y) {
    const double x_first = x.front(), x_last = x.back();
    const double x_span = x_last - x_first;
    const double min_width = kMinWidthShare * x_span;
    const double width = std::max(x_span / (4.0 * static_cast<double>(n)), min_width);
    const bool voigt = shape.shape == PeakShape::pseudo_voigt;
    StartAndBounds s;
    auto push_peak = [&](double amplitude, double position) {
        s.p0.insert(s.p0.end(), {amplitude, position, width});
        if (voigt) s.p0.insert(s.p0.end(), {width, kStartEta});
    };
    for (const std::size_t i : start_indexes(y, n, base, span_y))
        push_peak(std::max(y[i] - base, kMinStartAmplitude * span_y), x[i]);
    while (s.p0.size() < n * shape.n_params) push_peak(kPaddingAmplitude * span_y, x[x.size() / 2]);

    const double inf = std::numeric_limits<double>::infinity();
    for (std::size_t j = 0; j < n; ++j) {
        s.lower.insert(s.lower.end(), {0.0, x_first, min_width});
        s.upper.insert(s.upper.end(), {inf, x_last, x_span});
        if (voigt) {
            s.lower.insert(s.lower.end(), {min_width, 0.0});
            s.upper.insert(s.upper.end(), {x_span, 1.0});
        }
    }
    return s;
}

// Forward step of one parameter as the bounded solver takes it: sqrt(eps)·max(1, |p|), turned
// around or shortened where it would leave the bounds.
double forward_step(double p, double lower, double upper) {
    double h = std::sqrt(std::numeric_limits<double>::epsilon()) * (p >= 0 ? 1.0 : -1.0) * std::max(1.0, std::abs(p));
    const double lower_dist = p - lower, upper_dist = upper - p;
    const bool violated = p + h < lower || p + h > upper;
    const bool fitting = std::abs(h) <= std::max(lower_dist, upper_dist);
    if (violated && fitting) {
        h = -h;
    } else if (!fitting) {
        h = upper_dist >= lower_dist ? upper_dist : -lower_dist;
    }
    return (p + h) - p;
}

// The sum of n peaks minus y. Its Jacobian is taken by forward differences: with the exact one
// the bounded fit crawls along the narrow valleys of some real spectra (a silicon line as a
// pseudo-Voigt spent all 60000 evaluations) that the differences cross in a few dozen. Each
// difference only re-evaluates the part of the peak that its parameter moves.
numerics::LeastSquaresProblem sum_of_peaks(std::span<const double> x, std::span<const double> y, std::size_t n,
                                           const PeakShapeInfo& shape, const StartAndBounds& bounds) {
    numerics::LeastSquaresProblem problem;
    problem.n_residuals = x.size();
    const std::size_t k = shape.n_params;
    problem.residuals = [x, y, n, k, kind = shape.shape](std::span<const double> p, std::span<double> r) {
        std::vector<double> one(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) r[i] = -y[i];
        for (std::size_t j = 0; j < n; ++j) {
            evaluate_peak(kind, p.subspan(j * k, k), x, one);
            for (std::size_t i = 0; i < x.size(); ++i) r[i] += one[i];
        }
    };
    problem.jacobian = [x, n, k, kind = shape.shape, &bounds](std::span<const double> p, Eigen::Ref<Eigen::MatrixXd> jac) {
        jac.setZero();
        std::vector<double> steps(k);
        const auto rows = static_cast<Eigen::Index>(x.size());
        for (std::size_t j = 0; j < n; ++j) {
            const auto peak = p.subspan(j * k, k);
            for (std::size_t c = 0; c < k; ++c) steps[c] = forward_step(peak[c], bounds.lower[j * k + c], bounds.upper[j * k + c]);
            forward_differences(kind, peak, steps, x,
                                jac.block(0, static_cast<Eigen::Index>(j * k), rows, static_cast<Eigen::Index>(k)));
        }
    };
    return problem;
}

// Peaks the bounds would have allowed: amplitudes not negative, positions within the spectrum,
// widths within its span, η within [0, 1] (widths by magnitude, as the shapes read them).
bool inside_bounds(std::span<const double> p, const StartAndBounds& bounds, const PeakShapeInfo& shape) {
    const std::size_t k = shape.n_params;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const std::size_t c = i % k;
        const bool width = c == 2 || (c == 3 && shape.shape == PeakShape::pseudo_voigt);
        const double v = width ? std::abs(p[i]) : p[i];
        if (!(v >= bounds.lower[i] && v <= bounds.upper[i])) return false;
    }
    return true;
}

std::string too_large_message(std::size_t samples, std::size_t params) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "o espectro é grande demais para o ajuste (%zu pontos, %zu parâmetros); recorte a faixa ou use menos picos.",
                  samples, params);
    return std::string(kFailurePrefix) + text;
}

std::string time_limit_message(double seconds) {
    char text[96];
    std::snprintf(text, sizeof text, "o ajuste não terminou em %g s.", seconds);
    return std::string(kFailurePrefix) + text;
}

// The bounded fit first. When it runs out of evaluations the unbounded one starts from the same
// point, and the better of the two is kept, the unbounded one only when its peaks are possible.
// The clock and a cancellation of the caller's work stop either solver where it is.
std::vector<double> fit_peaks(const numerics::LeastSquaresProblem& problem, const StartAndBounds& start,
                              const PeakShapeInfo& shape, const DeconvolutionBudgets& budgets,
                              const DeconvolutionLimits& limits) {
    using Clock = numerics::CancelScope::Clock;
    std::optional<Clock::time_point> deadline;
    if (limits.clock_limit_s < std::chrono::duration<double>::max().count() / 2)
        deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.clock_limit_s));
    const numerics::CancelScope scope(numerics::current_cancel_scope(), deadline);
    const numerics::CancelScopeGuard guard(&scope);
    auto stop_if_interrupted = [&] {
        if (scope.expired()) throw Error(time_limit_message(limits.clock_limit_s));
        if (scope.cancelled()) throw Error(std::string(kFailurePrefix) + kCancelled);
    };

    struct Candidate {
        std::vector<double> params;
        double cost;
    };
    std::optional<Candidate> bounded;
    std::optional<numerics::LeastSquaresResult> trf;
    try {
        numerics::TrfOptions options;
        options.lower = start.lower;
        options.upper = start.upper;
        options.max_evaluations = budgets.bounded_evaluations;
        trf = numerics::trf_fit(problem, start.p0, options);
    } catch (const Error&) {
        // Bounds that cannot hold (a zero x span) or non-finite residuals: try without bounds.
    }
    if (trf) {
        if (trf->success) return trf->params;
        stop_if_interrupted();
        bounded = Candidate{trf->params, trf->cost};
    }
    numerics::LmOptions options;
    options.max_evaluations = budgets.unbounded_evaluations;
    options.jacobian = numerics::LmJacobian::forward_difference;
    const auto lm = numerics::lm_fit(problem, start.p0, options);
    if (!lm.success) stop_if_interrupted();
    const bool lm_usable = lm.success && inside_bounds(lm.params, start, shape);
    if (lm_usable && (!bounded || lm.cost < bounded->cost)) return lm.params;
    if (bounded) return bounded->params;
    throw Error(kFailurePrefix + (lm.success ? std::string(kOutsideTheSpectrum) : lm.message));
}

}  // namespace

std::vector<std::size_t> deconvolution_start_indexes(std::span<const double> y, double n_peaks) {
    if (y.empty()) return {};
    const ValueRange range = value_range(y);
    return start_indexes(y, clamp_peak_count(n_peaks), range.base, range.span);
}

std::optional<DeconvolutionBudgets> deconvolution_budgets(double work_budget, std::size_t samples, std::size_t peaks,
                                                         std::size_t params) {
    const double per_evaluation = static_cast<double>(samples + params);
    const double bounded = work_budget / (per_evaluation * static_cast<double>(params + 1));
    if (!(bounded >= kMinBoundedEvaluations)) return std::nullopt;
    auto capped = [](double evaluations) {
        return static_cast<int>(std::min(evaluations, static_cast<double>(kPeakFitEvaluationBudget)));
    };
    return DeconvolutionBudgets{capped(bounded), capped(work_budget / (per_evaluation * static_cast<double>(peaks)))};
}

std::string deconvolution_peak_label(std::size_t index, const std::string& peak_type, std::span<const double> params) {
    const PeakShapeInfo& shape = peak_shape_for(peak_type);
    std::string label = "Pico " + std::to_string(index + 1) + " [" + peak_type + "]\n";
    char value[48];
    for (std::size_t i = 0; i < shape.n_params && i < params.size(); ++i) {
        std::snprintf(value, sizeof value, "%.4g", params[i]);
        label += "  " + shape.label_names[i] + "=" + value;
    }
    return label;
}

DeconvolutionResult raman_deconvolution(std::span<const double> x, std::span<const double> y, double n_peaks,
                                        const std::string& peak_type, const DeconvolutionLimits& limits) {
    if (x.size() != y.size()) throw Error(std::string(kFailurePrefix) + "x e y têm comprimentos diferentes.");
    if (y.empty()) throw Error(std::string(kFailurePrefix) + "o espectro não tem pontos.");
    const std::size_t n = clamp_peak_count(n_peaks);
    const PeakShapeInfo& shape = peak_shape_for(peak_type);
    if (n * shape.n_params > x.size()) throw Error(std::string(kFailurePrefix) + numerics::kMsgMoreParamsThanSamples);
    const auto budgets = deconvolution_budgets(limits.work_budget, x.size(), n, n * shape.n_params);
    if (!budgets) throw Error(too_large_message(x.size(), n * shape.n_params));

    const ValueRange range = value_range(y);
    const Scaling scaling = scaling_of(x, range);
    const std::vector<double> xs = scaled(x, scaling.x_offset, scaling.x_scale);
    const std::vector<double> ys = scaled(y, 0.0, scaling.y_scale);
    const ValueRange scaled_range{range.base / scaling.y_scale, range.span / scaling.y_scale};
    const StartAndBounds start = start_and_bounds(xs, ys, n, shape, scaled_range.base, scaled_range.span);
    const auto problem = sum_of_peaks(xs, ys, n, shape, start);
    const std::vector<double> params = to_data_units(fit_peaks(problem, start, shape, *budgets, limits), shape, scaling);

    DeconvolutionResult result;
    result.params = params;
    result.total.assign(x.size(), 0.0);
    for (std::size_t j = 0; j < n; ++j) {
        const std::span<const double> p = std::span<const double>(params).subspan(j * shape.n_params, shape.n_params);
        std::vector<double> component(x.size());
        evaluate_peak(shape.shape, p, x, component);
        for (std::size_t i = 0; i < x.size(); ++i) result.total[i] += component[i];
        result.components.push_back(std::move(component));
        result.labels.push_back(deconvolution_peak_label(j, peak_type, p));
    }
    result.r2 = numerics::r_squared(y, result.total);
    return result;
}

}  // namespace velorim::experimental
