#pragma once
// The names the program gives the catalogue models, and the geometry the full Shen model carries.
#include <cstddef>
#include <span>
#include <string_view>

namespace velorim::experimental {

enum class ModelId {
    linear, quadratic, cubic, quartic, exp_decay, exp_growth, double_exp, stretched_exp, gaussian,
    double_gaussian, lognormal, lorentzian, double_lorentzian, pseudo_voigt, sinusoidal, damped_osc,
    power_law, sigmoid, tanh_func, erf_func, fano, hill, hyperbola, thermal_lens, thermal_lens_offset,
    thermal_lens_shen_full,  // the last enumerator: kModelCount counts up to it
};

inline constexpr std::size_t kModelCount = static_cast<std::size_t>(ModelId::thermal_lens_shen_full) + 1;

// Optical geometry of the full Shen model: mode mismatch m, M (ratio of waists) and V.
struct ShenGeometry {
    double m = 1.0;
    double M = 1.0;
    double V = 1.0;
    bool operator==(const ShenGeometry&) const = default;
};

// The one model a front end routes by name to its own multi-start fit.
inline constexpr std::string_view kShenFullName = "Lente Térmica (Shen Completo)";

using Samples = std::span<const double>;

}  // namespace velorim::experimental
