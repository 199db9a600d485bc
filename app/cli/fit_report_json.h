#pragma once
// The uncertainty of a fit as the companion prints it beside the fitted values: indeterminate
// entries are null.
#include "cli_common.h"
#include "core/experimental/fitting/tried_models.h"
#include "numerics/fit_statistics.h"

#include <vector>

namespace velorim::cli {

// Appends "stderr", "ci95", "covariance" and "stats" to `out`.
void add_fit_report(Json& out, const numerics::FitStatistics& stats);

// The models a search tried, in order: {"model", "r2", "r2_adj", "aicc", "bic", "popt", "error"},
// a failed one with null figures and parameters and its reason.
Json tried_json(const std::vector<experimental::TriedModel>& tried);

}  // namespace velorim::cli
