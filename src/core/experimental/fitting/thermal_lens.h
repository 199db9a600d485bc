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
};

const DerivedValue* find_derived(const DerivedMap& extra, std::string_view key);

// When the search ends: a best R² above stop_r2, or more than time_budget_s seconds of `clock`
// (checked after each start that converged or ran out of evaluations).
struct MultiStartLimits {
    double stop_r2 = 0.9985;
    double time_budget_s = 2.0;
    std::function<double()> clock;  // seconds; empty: the steady wall clock
};

// The simple ("Lente Térmica (Shen)") or offset form; any other model text means the offset form.
// Throws velorim::Error when no start succeeds.
ThermalLensFit fit_thermal_lens_robust(std::span<const double> x, std::span<const double> y,
                                       std::string_view model = "Lente Térmica + Offset",
                                       const MultiStartLimits& limits = {});

// The full Shen form with the geometry fixed (M absent: M = m); D = w²/(4·tc) when a non-zero
// beam radius in metres is given. Throws velorim::Error when no start succeeds.
ThermalLensFit fit_shen_full(std::span<const double> x, std::span<const double> y, double m = 1.0,
                             std::optional<double> M = std::nullopt, double V = 1.0,
                             std::optional<double> beam_radius_m = std::nullopt, const MultiStartLimits& limits = {});

// The monospace result box of a thermal-lens fit: model, R², equation, parameters, I(∞)/I(0).
std::string format_tl_result(std::span<const double> popt, double r2, std::string_view model, const DerivedMap& extra);

}  // namespace velorim::experimental
