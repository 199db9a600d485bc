#pragma once
// The experimental analysis engine: one current data table and the operations on a measured
// signal. No user interface; errors are velorim::Error carrying the Portuguese message.
#include "core/experimental/signal/baseline.h"
#include "core/experimental/readers/data_table.h"
#include "core/experimental/fitting/fitting.h"
#include "core/experimental/fitting/signature.h"
#include "core/experimental/fitting/thermal_lens.h"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velorim::experimental {

using XYData = std::pair<std::vector<double>, std::vector<double>>;

struct DeconvolutionResult;
struct FileAverage;
struct CycleAverage;
struct DecayAverage;

class ExperimentalEngine {
public:
    // The current table; absent until the first successful load.
    std::optional<DataTable> df;

    // Reads the file (spreadsheet by ".xlsx"/".xls" extension, text otherwise), replaces df and
    // returns the channel names in column order. On failure df is left as it was and the error
    // reads "Falha na Extração de Dados: " + reason.
    std::vector<std::string> load_file(const std::string& filepath);
    // What load_file reads, with its errors, without touching df (for reading on another thread).
    static DataTable read_file(const std::string& filepath);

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

    // Fitting, signature and initial guesses: the free functions of fitting.h, signature.h and
    // thermal_lens.h, which hold no engine state.
    std::optional<FitResult> apply_fit(std::span<const double> x, std::span<const double> y, std::string_view fit_type) const {
        return experimental::apply_fit(x, y, fit_type);
    }
    static std::string format_result(std::string_view name, std::span<const double> popt, double r2) {
        return experimental::format_result(name, popt, r2);
    }
    ThermalLensFit fit_thermal_lens_robust(std::span<const double> x, std::span<const double> y,
                                           std::string_view model = "Lente Térmica + Offset") const {
        return experimental::fit_thermal_lens_robust(x, y, model);
    }
    ThermalLensFit fit_shen_full(std::span<const double> x, std::span<const double> y, double m = 1.0,
                                 std::optional<double> M = std::nullopt, double V = 1.0,
                                 std::optional<double> beam_radius_m = std::nullopt) const {
        return experimental::fit_shen_full(x, y, m, M, V, beam_radius_m);
    }
    std::string format_tl_result(std::span<const double> popt, double r2, std::string_view model,
                                 const DerivedMap& extra) const {
        return experimental::format_tl_result(popt, r2, model, extra);
    }
    std::pair<std::vector<double>, std::vector<double>> _coarse(std::span<const double> x, std::span<const double> y,
                                                                std::size_t n_bins = 48) const {
        return experimental::_coarse(x, y, n_bins);
    }
    SignalSignature _signature(std::span<const double> x, std::span<const double> y) const {
        return experimental::_signature(x, y);
    }

    // Raman deconvolution and thermal-lens averaging: raman.h and tl_average.h. Averaging over
    // files reads them beside df, which keeps the imported table.
    DeconvolutionResult raman_deconvolution(std::span<const double> x, std::span<const double> y, double n_peaks = 2,
                                            const std::string& peak_type = "Lorentziano") const;
    FileAverage average_tl_files(std::span<const std::string> file_list, std::size_t col_x_idx = 0,
                                 std::size_t col_y_idx = 1);
    CycleAverage average_tl_intra(std::span<const double> x, std::span<const double> y,
                                  std::optional<long> n_cycles = std::nullopt, bool normalize = true) const;
    DecayAverage average_tl_decay(std::span<const double> x, std::span<const double> y,
                                  std::optional<long> n_cycles = std::nullopt) const;
};

}  // namespace velorim::experimental
