#pragma once
// Thermal-lens transients fitted by a multi-start search of the bounded trust-region reflective
// method over a grid of starting points; the start with the best R² wins.
#include "core/experimental/fitting/models.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace velorim::experimental {

using DerivedValue = std::variant<double, std::string>;
using DerivedMap = std::vector<std::pair<std::string, DerivedValue>>;  // in insertion order

struct ThermalLensFit {
    std::vector<double> params;
    ModelFunction func;
    double r2 = 0.0;
    std::string equation;
    DerivedMap extra;
    std::size_t starts = 0;  // grid starts the search weighed before it ended (robust and Shen full)
};

const DerivedValue* find_derived(const DerivedMap& extra, std::string_view key);

// Work of a search: residual and Jacobian evaluations times the samples each covers. This much
// is about 2 s of a search on the development machine (15 cores; 1.6e9 took 2.25 s at a load of
// 30). Work rather than time decides which starts count, so a record gets the same fit however
// loaded the machine is.
inline constexpr double kThermalLensWorkBudget = 3e9;

// When the search ends, checked in grid order after each start that converged or ran out of
// evaluations: a best R² above stop_r2, or more than work_budget spent. The clock is a last resort
// against starts far slower than their work: past clock_limit_s seconds of `clock` the search
// ends too, and the fit says so (derived value `clock_stop_s`, a line in the result box).
struct MultiStartLimits {
    double stop_r2 = 0.9985;
    double work_budget = kThermalLensWorkBudget;
    double clock_limit_s = 30.0;
    std::function<double()> clock;  // seconds; empty: the steady wall clock
};

// The simple ("Lente Térmica (Shen)") or offset form; any other model text means the offset form.
// Samples at t < 0 (before the trigger) lie across the model's pole at t = −2·tc and are left out;
// their count is the derived value `ignored_t_lt_0`. Throws velorim::Error when no start succeeds.
ThermalLensFit fit_thermal_lens_robust(std::span<const double> x, std::span<const double> y,
                                       std::string_view model = "Lente Térmica + Offset",
                                       const MultiStartLimits& limits = {});

// The full Shen form with the geometry fixed (M absent: M = m); D = w²/(4·tc) when a non-zero
// beam radius in metres is given. Samples at t < 0 are left out as in the robust fit. Throws
// velorim::Error when no start succeeds.
ThermalLensFit fit_shen_full(std::span<const double> x, std::span<const double> y, double m = 1.0,
                             std::optional<double> M = std::nullopt, double V = 1.0,
                             std::optional<double> beam_radius_m = std::nullopt, const MultiStartLimits& limits = {});

// The monospace result box of a thermal-lens fit: model, R², equation, parameters, I(∞)/I(0),
// and a note for samples left out or a search cut short by the clock.
std::string format_tl_result(std::span<const double> popt, double r2, std::string_view model, const DerivedMap& extra);

}  // namespace velorim::experimental
