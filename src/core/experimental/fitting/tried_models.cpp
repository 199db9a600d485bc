/*
 * Computes comparison figures for models that have already been fitted, by evaluating each one
 * again at its stored parameters. Entries are handled in parallel without a lock, because each
 * task only reads the shared samples and writes to its own entry.
 */
#include "core/experimental/fitting/tried_models.h"

#include "base/parallel_for.h"
#include "core/experimental/fitting/models.h"
#include "numerics/fit_statistics.h"
#include "numerics/r_squared.h"

#include <cmath>

namespace velorim::experimental {

namespace {

bool fitted_from_time_zero(ModelId id, bool robust_thermal_lens) {
    return robust_thermal_lens && (id == ModelId::thermal_lens || id == ModelId::thermal_lens_offset);
}

}  // namespace

void add_comparison_figures(std::vector<TriedModel>& tried, std::span<const double> x, std::span<const double> y,
                            bool robust_thermal_lens) {
    // Each entry evaluates its model over the whole record: a million samples each on long ones.
    numerics::parallel_for(tried.size(), [&](std::size_t k) {
        TriedModel& t = tried[k];
        if (!t.fitted()) return;
        const std::vector<double> values = ModelFunction(t.id)(x, t.popt);
        const bool from_zero = fitted_from_time_zero(t.id, robust_thermal_lens);
        std::vector<double> used_y, residuals;
        for (std::size_t i = 0; i < x.size(); ++i) {
            // The robust fit never saw samples at negative times, so including them would charge
            // the model for points outside its fit and inflate n.
            if (from_zero && x[i] < 0.0) continue;
            used_y.push_back(y[i]);
            residuals.push_back(values[i] - y[i]);
        }
        double ssr = 0.0;
        for (const double r : residuals) ssr += r * r;
        const std::size_t n = residuals.size();
        // An R² already set is kept; only a NaN is replaced, using the same samples as the
        // residuals.
        if (std::isnan(t.r2)) t.r2 = numerics::r_squared_of_residuals(used_y, residuals);
        const numerics::FitStatistics figures = numerics::fit_figures(n, t.popt.size(), ssr, t.r2);
        t.n = n;
        t.ssr = ssr;
        t.r2_adj = figures.r2_adj;
        t.aicc = figures.aicc;
        t.bic = figures.bic;
    });
}

}  // namespace velorim::experimental
