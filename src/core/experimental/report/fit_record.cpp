/*
 * Gathers a finished fit and its samples into one FitRecord, with a builder for each of three
 * kinds of result. The builders start from with_samples, which copies the samples so that the
 * record does not depend on the caller's buffers, and then add the parameters, labels, statistics
 * and fitted curve. For thermal-lens fits made robustly or directly, the curve is blanked before
 * the trigger once it has been computed.
 */
#include "core/experimental/report/fit_record.h"

#include "core/experimental/fitting/fit_uncertainty.h"
#include "core/experimental/raman/raman_peaks.h"

#include <algorithm>
#include <limits>

namespace velorim::experimental {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

FitRecord with_samples(std::span<const double> x, std::span<const double> y) {
    FitRecord r;
    r.x.assign(x.begin(), x.end());
    r.y.assign(y.begin(), y.end());
    return r;
}

// Samples before the trigger lie across a thermal-lens model's pole: its robust fit leaves them out.
void leave_out_before_trigger(FitRecord& r) {
    // Needs r.fitted filled beforehand with a value for each x, as it writes by index. A sample at
    // exactly x = 0 is kept.
    for (std::size_t i = 0; i < r.x.size(); ++i) {
        if (r.x[i] < 0.0) r.fitted[i] = kNaN;
    }
}

// The smart search fits the thermal-lens forms by the robust fit.
bool fitted_robustly(const FitResult& fit, const std::string& search) {
    return search == kSmartFit &&
           (fit.func.id() == ModelId::thermal_lens || fit.func.id() == ModelId::thermal_lens_offset);
}

}  // namespace

FitRecord catalogue_record(const FitResult& fit, std::span<const double> x, std::span<const double> y,
                           const std::string& search) {
    FitRecord r = with_samples(x, y);
    r.model = fit.name;
    r.search = search;
    r.popt = fit.popt;
    r.labels = parameter_labels(fit.name, fit.popt.size());
    r.r2 = fit.r2;
    r.fitted = fit.func(x, fit.popt);
    if (fitted_robustly(fit, search)) {
        // Wrapping the catalogue fit as a ThermalLensFit selects the same fit_uncertainty overload
        // that thermal_lens_record uses. The last two members are left empty.
        r.statistics = fit_uncertainty(ThermalLensFit{fit.popt, fit.func, fit.r2, {}, {}}, x, y);
        leave_out_before_trigger(r);
    } else {
        r.statistics = fit_uncertainty(fit.func, x, y, fit.popt, fit.r2);
    }
    r.tried = fit.tried;
    // A failed trial with the same name is passed over. If no trial matches, r.winner stays unset.
    const auto winner = std::find_if(r.tried.begin(), r.tried.end(),
                                     [&](const TriedModel& t) { return t.fitted() && t.model == fit.name; });
    if (winner != r.tried.end()) r.winner = static_cast<std::size_t>(winner - r.tried.begin());
    return r;
}

FitRecord thermal_lens_record(const ThermalLensFit& fit, std::span<const double> x, std::span<const double> y) {
    FitRecord r = with_samples(x, y);
    const DerivedValue* model = find_derived(fit.extra, "model");
    // The "model" entry may be absent or hold something other than a string; the function's own
    // name then serves.
    r.model = model && std::holds_alternative<std::string>(*model) ? std::get<std::string>(*model) : fit.func.name();
    r.popt = fit.params;
    r.labels = parameter_labels(r.model, fit.params.size());
    r.r2 = fit.r2;
    r.statistics = fit_uncertainty(fit, x, y);
    r.fitted = fit.func(x, fit.params);
    leave_out_before_trigger(r);
    return r;
}

FitRecord deconvolution_record(const DeconvolutionResult& result, std::span<const double> x, std::span<const double> y,
                               const std::string& peak_type) {
    FitRecord r = with_samples(x, y);
    const PeakShapeInfo& info = peak_shape_for(peak_type);
    r.model = "Deconvolução (" + peak_type + ")";
    r.popt = result.params;
    for (std::size_t i = 0; i < result.params.size(); ++i) {
        // Parameters lie peak after peak. With three per peak, i = 4 gives 4 / 3 + 1 = 2 and 4 % 3
        // = 1: the second label of "Pico 2".
        r.labels.push_back("Pico " + std::to_string(i / info.n_params + 1) + ": " + info.label_names[i % info.n_params]);
    }
    r.r2 = result.r2;
    r.statistics = deconvolution_statistics(x, y, result, peak_type);
    // The peak report reads r.statistics, so the statistics must be set first.
    r.peaks = deconvolution_peak_report(result, peak_type, r.statistics);
    r.fitted = result.total;
    return r;
}

}  // namespace velorim::experimental
