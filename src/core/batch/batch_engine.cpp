/*
 * Collects samples and fits them all with one fit type, leaving the parameters, derived values or
 * error in each sample's own record. add_sample sorts the pairs by x, and add_from_file feeds it
 * from a file. fit_all then resets each record, averages the cycles if asked, and hands the sample
 * to fit_one, which takes one of three fit paths. A fit that fails becomes text in that sample's
 * error, and the others go on. fit_all can run again with other settings because x_raw and y_raw
 * keep the data from before averaging.
 */
#include "core/batch/batch_engine.h"

#include "base/parallel_for.h"
#include "base/excerpt.h"

#include "core/experimental/fitting/fit_uncertainty.h"
#include "core/experimental/fitting/fitting.h"
#include "core/experimental/averaging/tl_average.h"
#include "base/error.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <numeric>

namespace velorim::batch {

namespace {

constexpr const char* kAveragingFailed = "média das quedas falhou: ";
constexpr const char* kNoConvergence = "ajuste não convergiu";
// 2·sqrt(2·ln 2) rounded to four decimals: a Gaussian's full width at half maximum over its
// standard deviation.
constexpr double kGaussianFwhmFactor = 2.3548;

// Keys the user left out keep these defaults; M then reaches fit_shen_full as an empty optional.
struct Geometry {
    double m = 1.0;
    std::optional<double> M;
    double V = 1.0;
};

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Blank text must leave here: substr with npos as its start would throw std::out_of_range.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

double geometry_number(const std::string& key, const std::string& text) {
    const std::string t = trim(text);
    const char* begin = t.data();
    const char* end = t.data() + t.size();
    // std::from_chars does not accept a leading plus sign, so it is skipped by hand. The parse
    // ignores the locale and takes only a point as decimal separator: "1,5" stops at the comma,
    // ptr falls short of end, and the text is rejected.
    if (begin != end && *begin == '+') ++begin;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (t.empty() || ec != std::errc() || ptr != end)
        throw Error("Valor inválido para a geometria \"" + excerpt(key) + "\": " + excerpt(text));
    return value;
}

Geometry read_geometry(const ShenGeometryEntries& entries) {
    Geometry g;
    if (const auto it = entries.find("m"); it != entries.end()) g.m = geometry_number("m", it->second);
    // A blank M counts as not given, while a blank m or V reaches geometry_number and throws.
    if (const auto it = entries.find("M"); it != entries.end() && !trim(it->second).empty())
        g.M = geometry_number("M", it->second);
    if (const auto it = entries.find("V"); it != entries.end()) g.V = geometry_number("V", it->second);
    return g;
}

// The error is reset along with the fit: fit_all skips fitting when an error is set, so one left
// from an earlier run would block the new fit.
void clear_fit(SampleResult& s) {
    s.model.reset();
    s.popt.reset();
    s.plabels.reset();
    s.r2.reset();
    s.func.reset();
    s.derived.clear();
    s.statistics.reset();
    s.error.reset();
}

// The statistics use s.x and s.y as they stand, so they must still hold the data the fit was made
// on (the averaged curve when cycles were averaged). derived is replaced here, so further entries
// have to be appended after this call.
void store_thermal_lens(SampleResult& s, const std::string& model, const experimental::ThermalLensFit& fit,
                        std::vector<std::string> labels) {
    s.model = model;
    s.func = fit.func;
    s.popt = fit.params;
    s.r2 = fit.r2;
    s.plabels = std::move(labels);
    s.derived = fit.extra;
    s.statistics = experimental::fit_uncertainty(fit, s.x, s.y);
}

void fit_one(SampleResult& s, const std::string& fit_type, std::optional<double> beam_radius_m, bool full_geometry,
             const Geometry& geometry) {
    // The full geometry wins over fit_type: with it set, a request for any other model still runs
    // fit_shen_full.
    if (full_geometry) {
        const auto fit = experimental::fit_shen_full(s.x, s.y, geometry.m, geometry.M, geometry.V, beam_radius_m);
        const std::string model(experimental::kShenFullName);
        store_thermal_lens(s, model, fit, experimental::parameter_labels(model, fit.params.size()));
        return;
    }
    if (fit_type == experimental::model_name(experimental::ModelId::thermal_lens) ||
        fit_type == experimental::model_name(experimental::ModelId::thermal_lens_offset)) {
        const auto fit = experimental::fit_thermal_lens_robust(s.x, s.y, fit_type);
        store_thermal_lens(s, fit_type, fit, experimental::parameter_labels(fit_type, fit.params.size()));
        // Computes radius² / (4 · params[2]): a radius of 1e-4 and a parameter of 0.01 give 1e-8 /
        // 0.04 = 2.5e-7. The test for a positive parameter also rules out zero and not-a-number,
        // and an absent or zero radius adds no entry.
        if (beam_radius_m && *beam_radius_m != 0.0 && fit.params.size() > 2 && fit.params[2] > 0.0)
            s.derived.emplace_back("D", *beam_radius_m * *beam_radius_m / (4.0 * fit.params[2]));
        return;
    }
    const auto fit = experimental::apply_fit(s.x, s.y, fit_type);
    // An empty result means no convergence; the model fields stay as clear_fit left them.
    if (!fit) {
        s.error = kNoConvergence;
        return;
    }
    s.model = fit->name;
    s.func = fit->func;
    s.popt = fit->popt;
    s.r2 = fit->r2;
    s.plabels = experimental::parameter_labels(fit->name, fit->popt.size());
    s.derived = BatchEngine::_derive(fit->name, fit->popt);
    s.statistics = experimental::fit_uncertainty(fit->func, s.x, s.y, fit->popt, fit->r2);
}

}  // namespace

SampleResult& BatchEngine::add_sample(const std::string& label, std::span<const double> x, std::span<const double> y,
                                      std::optional<std::string> color) {
    if (x.size() != y.size()) throw Error("x e y têm comprimentos diferentes.");
    // Sorting positions instead of values lets one order rearrange both x and y, so pairs stay
    // together. Equal abscissas keep the order they came in: x = {3, 1, 1} gives the order {1, 2,
    // 0}.
    std::vector<std::size_t> order(x.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Not-a-number abscissas go last, so the sort stays a strict weak order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (std::isnan(x[b])) return !std::isnan(x[a]);
        return x[a] < x[b];
    });
    SampleResult sample;
    sample.label = label;
    sample.color = std::move(color);
    sample.x.reserve(x.size());
    sample.y.reserve(y.size());
    for (const std::size_t i : order) {
        sample.x.push_back(x[i]);
        sample.y.push_back(y[i]);
    }
    samples.push_back(std::move(sample));
    return samples.back();
}

SampleResult& BatchEngine::add_from_file(const std::string& path, std::optional<std::string> label, std::size_t col_x,
                                         std::size_t col_y, std::optional<std::string> color) {
    // Read beside the shared engine's table, which keeps the file the user imported.
    experimental::ExperimentalEngine reader;
    reader.df = experimental::ExperimentalEngine::read_file(path);
    const std::vector<std::string> channels = reader.df->channel_names();
    // With a single channel the default col_y of 1 is out of range, and back() names the same
    // channel as x.
    const std::string& cx = col_x < channels.size() ? channels[col_x] : channels.front();
    const std::string& cy = col_y < channels.size() ? channels[col_y] : channels.back();
    const auto [x, y] = reader.get_data_xy(cx, cy);
    // An empty label counts as none: "dados/a1.csv" then becomes "a1".
    const std::string name = label && !label->empty() ? *label : std::filesystem::path(path).stem().string();
    return add_sample(name, x, y, std::move(color));
}

std::vector<SampleResult>& BatchEngine::fit_all(const std::string& fit_type, std::optional<double> beam_radius_m,
                                                bool average_cycles, std::optional<long> n_cycles,
                                                const std::optional<ShenGeometryEntries>& shen_geometry,
                                                const BatchProgress& progress) {
    // An entries map that is present but empty also selects the full geometry, with the defaults
    // of Geometry.
    const bool full_geometry = fit_type == experimental::kShenFullName || shen_geometry.has_value();
    const Geometry geometry = shen_geometry ? read_geometry(*shen_geometry) : Geometry{};

    // Samples are independent: they fit side by side on the shared workers, each into its own
    // record, so the results are in sample order whatever the threads did.
    std::atomic<std::size_t> done{0};
    std::mutex report;
    numerics::parallel_for(samples.size(), [&](std::size_t index) {
        SampleResult& s = samples[index];
        // A sample averaged by an earlier run starts again from the data it was added with.
        if (s.averaged) {
            s.x = s.x_raw;
            s.y = s.y_raw;
        }
        clear_fit(s);
        // Must follow the restore above: copied earlier, the averaged curve of a previous run
        // would overwrite the original data. After a run without averaging, x_raw and x are equal.
        s.x_raw = s.x;
        s.y_raw = s.y;
        s.averaged = false;
        s.y_std.clear();
        s.n_cycles = 0;
        s.period = 0.0;
        try {
            if (average_cycles) {
                // The inner try exists to put the averaging prefix on the message; errors of the
                // fit itself reach the outer catch without it.
                try {
                    auto decay = experimental::average_tl_decay(s.x, s.y, n_cycles);
                    s.x = std::move(decay.t);
                    s.y = std::move(decay.mean);
                    s.y_std = std::move(decay.std_dev);
                    s.n_cycles = decay.n_cycles;
                    s.period = decay.period;
                    s.averaged = true;
                } catch (const std::exception& e) {
                    s.error = std::string(kAveragingFailed) + e.what();
                }
            }
            // A sample whose averaging failed keeps that error and is not fitted on its unaveraged
            // data instead.
            if (!s.error) fit_one(s, fit_type, beam_radius_m, full_geometry, geometry);
        } catch (const std::exception& e) {
            s.error = e.what();
        }
        // The atomic increment gives every finished sample a different count, so a single call
        // reports done equal to total.
        const std::size_t finished = ++done;
        if (progress) {
            const std::lock_guard lock(report);
            progress(finished, samples.size());
        }
    });
    return samples;
}

// Reads parameters by position, so it depends on the order in which the models list them. A name
// that model_by_name does not know gives an empty list, not an error.
DerivedMap BatchEngine::_derive(const std::string& name, std::span<const double> popt) {
    DerivedMap d;
    const std::optional<experimental::ModelFunction> model = experimental::model_by_name(name);
    if (!model) return d;
    // Each key needs its parameter; a missing one ends the list there.
    switch (model->id()) {
        case experimental::ModelId::gaussian:
            if (popt.size() < 3) return d;
            // A Gaussian depends on the square of its width, so a fit may end on a negative one;
            // abs keeps the FWHM positive. Parameters {5, 10, -2} give FWHM 2.3548 · 2 = 4.7096
            // and x0 = 10.
            d.emplace_back("FWHM", kGaussianFwhmFactor * std::abs(popt[2]));
            d.emplace_back("x0", popt[1]);
            break;
        case experimental::ModelId::lorentzian:
            if (popt.size() < 3) return d;
            d.emplace_back("FWHM", 2.0 * std::abs(popt[2]));
            d.emplace_back("x0", popt[1]);
            break;
        case experimental::ModelId::pseudo_voigt:
            if (popt.size() < 2) return d;
            d.emplace_back("x0", popt[1]);
            break;
        case experimental::ModelId::exp_decay:
        case experimental::ModelId::exp_growth:
        case experimental::ModelId::double_exp:
        case experimental::ModelId::stretched_exp:
            // Only popt[1] is reported, for double_exp as well.
            if (popt.size() >= 2) d.emplace_back("tau", popt[1]);
            break;
        default: break;
    }
    return d;
}

}  // namespace velorim::batch
