#pragma once
// The experimental analysis engine: one current data table and the operations on a measured
// signal. No user interface; errors are velorim::Error carrying the Portuguese message.
#include "core/experimental/baseline.h"
#include "core/experimental/data_table.h"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velorim::experimental {

using XYData = std::pair<std::vector<double>, std::vector<double>>;

class ExperimentalEngine {
public:
    // The current table; absent until the first successful load.
    std::optional<DataTable> df;

    // Reads the file (spreadsheet by ".xlsx"/".xls" extension, text otherwise), replaces df and
    // returns the channel names in column order. On failure df is left as it was and the error
    // reads "Falha na Extração de Dados: " + reason.
    std::vector<std::string> load_file(const std::string& filepath);

    // The two channels as (x, y), both reordered by ascending x. Throws
    // "Colunas inválidas ou arquivo não carregado." for an unknown name or no table.
    XYData get_data_xy(const std::string& col_x, const std::string& col_y) const;

    // Signal operations (x ascending as get_data_xy delivers it); none changes df.
    // Simpson's rule; fewer than two samples give 0, two give the trapezoid.
    double calculate_integral(std::span<const double> x, std::span<const double> y) const;
    XYData calculate_derivative(std::span<const double> x, std::span<const double> y) const;
    // Running trapezoidal integral, 0 at the first sample.
    std::vector<double> calculate_running_integral(std::span<const double> x, std::span<const double> y) const;
    std::vector<double> smooth_data(std::span<const double> y, long window = 11) const;
    std::vector<double> correct_baseline(std::span<const double> x, std::span<const double> y,
                                         const std::string& method = kDefaultBaselineMethod, double lam = kDefaultAlsLambda) const;
    std::vector<double> _als_baseline(std::span<const double> x, std::span<const double> y, double lam = kDefaultAlsLambda,
                                      double p = 0.01, int niter = 15) const;
    std::vector<double> compute_manual_baseline(std::span<const double> x,
                                                const std::vector<std::pair<double, double>>& baseline_points) const;
    // The normalisation step of the experimental drawing, by the panel's choice text.
    std::vector<double> normalize(std::span<const double> x, std::span<const double> y, const std::string& norm_type) const;
};

}  // namespace velorim::experimental
