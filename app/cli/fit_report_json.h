#pragma once
// The uncertainty of a fit as the companion prints it beside the fitted values: indeterminate
// entries are null.
#include "cli_common.h"
#include "numerics/fit_statistics.h"

namespace velorim::cli {

// Appends "stderr", "ci95", "covariance" and "stats" to `out`.
void add_fit_report(Json& out, const numerics::FitStatistics& stats);

}  // namespace velorim::cli
