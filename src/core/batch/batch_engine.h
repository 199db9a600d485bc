#pragma once
// Many samples measured the same way, fitted with one fit type through the shared experimental
// engine, and compared in a parameter table, a calibration line and a stack of spectra.
#include "core/batch/sample_result.h"
#include "core/experimental/experimental_engine.h"

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velorim::batch {

struct ParamTable {
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;  // each as wide as headers, label first
};

struct CalibrationRecord {
    std::vector<double> x;  // sample indexes 0 … n − 1
    std::vector<double> y;  // the values as given (not-a-number ones were left out of the line)
    std::optional<std::vector<std::string>> categories;
    std::optional<std::vector<double>> errors;
    double slope = 0.0;
    double intercept = 0.0;
    double r2 = 0.0;
    std::vector<double> fit_x;  // 200 points across the fitted indexes
    std::vector<double> fit_y;
    std::string equation;       // "y = {slope:.4g}·x + {intercept:.4g}"
};

struct StackedSpectrum {
    std::string label;
    std::vector<double> x;
    std::vector<double> y_shifted;
    std::optional<std::string> color;
    double offset = 0.0;
};

// Called as samples finish fitting: how many are done of how many; from any thread, one at a time.
using BatchProgress = std::function<void(std::size_t done, std::size_t total)>;

// Optical geometry typed in the panel: optional keys "m", "M" and "V", each a number as text.
using ShenGeometryEntries = std::map<std::string, std::string>;

class BatchEngine {
public:
    explicit BatchEngine(experimental::ExperimentalEngine& exp_engine) : exp(exp_engine) {}

    experimental::ExperimentalEngine& exp;  // shared with the workspace, not owned
    std::vector<SampleResult> samples;      // in the order added

    void clear() { samples.clear(); }
    std::size_t n() const { return samples.size(); }

    // The pairs sorted by ascending x. The reference is valid until the next sample is added.
    SampleResult& add_sample(const std::string& label, std::span<const double> x, std::span<const double> y,
                             std::optional<std::string> color = std::nullopt);
    // Reads the file beside the engine's table (which keeps the user's imported file); a missing
    // channel position falls back to the first (x) or last (y) channel; the label defaults to the
    // file name without extension.
    SampleResult& add_from_file(const std::string& path, std::optional<std::string> label = std::nullopt,
                                std::size_t col_x = 0, std::size_t col_y = 1,
                                std::optional<std::string> color = std::nullopt);

    // Fits every sample, several at once; failures are stored per sample in `error`. Throws only
    // for a geometry value that is not a number, before touching any sample.
    std::vector<SampleResult>& fit_all(const std::string& fit_type, std::optional<double> beam_radius_m = std::nullopt,
                                       bool average_cycles = false, std::optional<long> n_cycles = std::nullopt,
                                       const std::optional<ShenGeometryEntries>& shen_geometry = std::nullopt,
                                       const BatchProgress& progress = {});

    static DerivedMap _derive(const std::string& name, std::span<const double> popt);

    ParamTable build_param_table(const std::optional<std::vector<std::string>>& param_keys = std::nullopt,
                                 bool include_r2 = true,
                                 const std::optional<std::vector<std::string>>& derived_keys = std::nullopt,
                                 const std::optional<std::map<std::string, double>>& scale = std::nullopt,
                                 int decimals = 4) const;

    // Fixed notation with `decimals` decimals, or exponent notation (max(2, decimals − 1)
    // decimals) for non-zero values below 0.001 or from 10000 in magnitude.
    static std::string _fmt(double v, int decimals = 4);
    static std::string _fmt(const DerivedValue& v, int decimals = 4);

    // Straight line through (index, value); values that are not finite are left out, and fewer
    // than two remaining fail with "São necessárias ≥2 amostras para a calibração."
    static CalibrationRecord calibration(std::span<const double> values,
                                         const std::optional<std::vector<std::string>>& categories = std::nullopt,
                                         const std::optional<std::vector<double>>& errors = std::nullopt);

    // Per sample: the parameter labelled `key`, else its derived number under `key`, times
    // scale; not-a-number without a fit or such an entry.
    std::pair<std::vector<double>, std::vector<std::string>> parameter_series(const std::string& key,
                                                                              double scale = 1.0) const;

    std::vector<StackedSpectrum> stack_spectra(double offset_frac = 0.6, bool normalize = true) const;
};

}  // namespace velorim::batch
