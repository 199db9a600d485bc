/*
 * Presents the fit results as a table of text cells and as a numeric series for one key. Both go
 * through the samples in order and use lookup, which prefers a fitted parameter to a derived entry
 * of the same name. Numbers are scaled first and formatted afterwards by _fmt, while samples
 * without a fit still get their row or entry, so positions match the sample list.
 */
#include "core/batch/batch_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace velorim::batch {

namespace {

constexpr const char* kMissing = "—";
constexpr const char* kSampleHeader = "Amostra";
constexpr const char* kR2Header = "R²";
constexpr double kSmallMagnitude = 0.001;
constexpr double kLargeMagnitude = 10000.0;
constexpr int kMaxDecimals = 17;

// The sample's parameter labelled `key`, else its derived entry under `key`.
std::optional<DerivedValue> lookup(const SampleResult& s, const std::string& key) {
    if (s.popt && s.plabels) {
        const auto& labels = *s.plabels;
        // Stops at the shorter of the two lists, so a label without a value is not read.
        for (std::size_t i = 0; i < labels.size() && i < s.popt->size(); ++i)
            if (labels[i] == key) return DerivedValue((*s.popt)[i]);
    }
    if (const DerivedValue* v = experimental::find_derived(s.derived, key)) return *v;
    return std::nullopt;
}

double factor_for(const std::optional<std::map<std::string, double>>& scale, const std::string& key) {
    if (!scale) return 1.0;
    const auto it = scale->find(key);
    return it == scale->end() ? 1.0 : it->second;
}

std::string scaled_cell(const std::optional<DerivedValue>& v, double factor, int decimals) {
    if (!v) return kMissing;
    // The factor applies to numbers only; a derived entry that is text goes into the cell
    // unchanged.
    if (const double* number = std::get_if<double>(&*v)) return BatchEngine::_fmt(*number * factor, decimals);
    return std::get<std::string>(*v);
}

}  // namespace

std::string BatchEngine::_fmt(double v, int decimals) {
    // The clamp bounds the length for the 64-character buffer: fixed notation is kept for
    // magnitudes below 10000, so even 17 decimals take about 23 characters.
    const int d = std::clamp(decimals, 0, kMaxDecimals);
    char text[64];
    const double magnitude = std::abs(v);
    // With 4 decimals, 0.5 gives "0.5000", 0.0005 gives "5.000e-04" and 12345.6 gives "1.235e+04".
    // Zero is excluded by name because it would otherwise count as small.
    if (v != 0.0 && (magnitude < kSmallMagnitude || magnitude >= kLargeMagnitude))
        std::snprintf(text, sizeof text, "%.*e", std::max(2, d - 1), v);
    else
        std::snprintf(text, sizeof text, "%.*f", d, v);
    return text;
}

std::string BatchEngine::_fmt(const DerivedValue& v, int decimals) {
    if (const double* number = std::get_if<double>(&v)) return _fmt(*number, decimals);
    return std::get<std::string>(v);
}

ParamTable BatchEngine::build_param_table(const std::optional<std::vector<std::string>>& param_keys, bool include_r2,
                                          const std::optional<std::vector<std::string>>& derived_keys,
                                          const std::optional<std::map<std::string, double>>& scale,
                                          int decimals) const {
    // Without param_keys the first fitted sample decides the parameter columns for everyone; if
    // none is fitted, there are no such columns.
    const auto reference = std::find_if(samples.begin(), samples.end(), [](const SampleResult& s) { return s.has_fit(); });
    std::vector<std::string> keys;
    if (param_keys) {
        keys = *param_keys;
    } else if (reference != samples.end() && reference->plabels) {
        keys = *reference->plabels;
    }
    const std::vector<std::string> derived = derived_keys.value_or(std::vector<std::string>{});

    ParamTable table;
    table.headers.push_back(kSampleHeader);
    table.headers.insert(table.headers.end(), keys.begin(), keys.end());
    table.headers.insert(table.headers.end(), derived.begin(), derived.end());
    if (include_r2) table.headers.push_back(kR2Header);

    for (const SampleResult& s : samples) {
        std::vector<std::string> row{s.label};
        if (!s.has_fit()) {
            // Fills up to the header width, so the row has a cell under every column.
            row.resize(table.headers.size(), kMissing);
            table.rows.push_back(std::move(row));
            continue;
        }
        // A key here may also name a derived value, because lookup falls back to those; the
        // derived columns below search the derived entries alone.
        for (const auto& key : keys) row.push_back(scaled_cell(lookup(s, key), factor_for(scale, key), decimals));
        for (const auto& key : derived) {
            const DerivedValue* v = experimental::find_derived(s.derived, key);
            row.push_back(scaled_cell(v ? std::optional<DerivedValue>(*v) : std::nullopt, factor_for(scale, key), decimals));
        }
        if (include_r2) {
            char text[64];
            // R² keeps four decimals whatever `decimals` and `scale` say.
            if (s.r2) std::snprintf(text, sizeof text, "%.4f", *s.r2);
            row.push_back(s.r2 ? std::string(text) : std::string(kMissing));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::pair<std::vector<double>, std::vector<std::string>> BatchEngine::parameter_series(const std::string& key,
                                                                                       double scale) const {
    std::pair<std::vector<double>, std::vector<std::string>> out;
    for (const SampleResult& s : samples) {
        // Stays not-a-number for a missing fit, a missing key or a text entry. The placeholder
        // keeps one value per sample, so calibration can drop it without shifting the indexes of
        // the others.
        double value = std::numeric_limits<double>::quiet_NaN();
        if (s.has_fit()) {
            const auto v = lookup(s, key);
            if (v && std::holds_alternative<double>(*v)) value = std::get<double>(*v) * scale;
        }
        out.first.push_back(value);
        out.second.push_back(s.label);
    }
    return out;
}

}  // namespace velorim::batch
