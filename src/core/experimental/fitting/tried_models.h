#pragma once
// The models a search tried, in the order it tried them, each with the figures that compare
// models fitted to the same samples: R², adjusted R², AICc and BIC of the least-squares fit.
#include "core/experimental/fitting/model_id.h"

#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace velorim::experimental {

struct TriedModel {
    ModelId id{};
    std::string model;          // the catalogue name
    std::vector<double> popt;   // empty when the fit failed
    double r2 = std::numeric_limits<double>::quiet_NaN();
    double r2_adj = std::numeric_limits<double>::quiet_NaN();
    double aicc = std::numeric_limits<double>::quiet_NaN();
    double bic = std::numeric_limits<double>::quiet_NaN();
    double ssr = std::numeric_limits<double>::quiet_NaN();
    std::size_t n = 0;          // samples the figures are taken over
    std::string error;          // why the fit failed; empty when it did not

    bool fitted() const { return error.empty(); }
};

// Fills n, SSR, adjusted R², AICc and BIC of every fitted entry from its parameters over (x, y),
// and its R² where it is not a number yet.
// `robust_thermal_lens`: the thermal-lens forms were fitted by the robust fit, over t ≥ 0 only.
void add_comparison_figures(std::vector<TriedModel>& tried, std::span<const double> x, std::span<const double> y,
                            bool robust_thermal_lens);

}  // namespace velorim::experimental
