#pragma once
// The fit report written out: as tab-separated text with decimal commas, which a spreadsheet
// set to Portuguese pastes as numbers, and as a CSV file with decimal points like the figure's
// data export, ending with the samples, the fitted curve and the residuals.
#include "core/experimental/report/fit_report.h"

#include <string>

namespace velorim::experimental {

std::string report_tab_text(const FitReport& report);

// Columns of the samples: x, y, the model at x and the residual y − f(x) (empty where the fit
// left the sample out).
inline constexpr const char* kSampleColumns = "x,y,ajuste,resíduo";

std::string fit_csv(const FitRecord& record, const FitReport& report);

}  // namespace velorim::experimental
