#pragma once
// The fit report as tables of texts with the numbers behind them, so the window only shows it,
// and scripts and tests read the same thing: the parameters with their standard errors and
// 95 % intervals, the goodness and model-comparison figures, the models a search tried and a
// deconvolution's peaks.
#include "core/experimental/report/fit_record.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace velorim::experimental {

inline constexpr const char* kIndeterminate = "indeterminado";
inline constexpr const char* kNotIdentifiable =
    "Modelo não identificável neste registro: parâmetros correlacionados ou indeterminados.";

struct ReportCell {
    std::string text;                                         // as shown, with decimal commas
    double value = std::numeric_limits<double>::quiet_NaN();  // the number shown; NaN for a text
};

struct ReportTable {
    std::string title;
    std::vector<std::string> headers;
    std::vector<std::vector<ReportCell>> rows;
};

struct FitReport {
    std::string heading;
    ReportTable parameters;
    ReportTable statistics;
    std::optional<std::string> warning;  // the model is not identifiable on this record
    ReportTable tried;                   // rows in trial order; none for a fit of one model
    std::optional<std::size_t> winner;   // row of `tried` the search chose
    std::optional<std::string> note;     // a simpler model the data support as well as the winner
    ReportTable peaks;                   // a deconvolution's peaks
};

// Below this difference in AICc two models are equally supported by the data.
inline constexpr double kEquallySupportedAicc = 2.0;

FitReport build_fit_report(const FitRecord& record);

}  // namespace velorim::experimental
