/*
 * Prepares two plots: a least-squares line through values against their sample index, and a stack
 * of spectra shifted apart vertically. calibration uses no engine state and can take the series
 * parameter_series returns, whose not-a-number gaps it leaves out of the line. stack_spectra
 * shifts copies, so the samples keep their data.
 */
#include "core/batch/batch_engine.h"

#include "base/error.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace velorim::batch {

namespace {

constexpr std::size_t kCalibrationLinePoints = 200;
constexpr const char* kTooFewForCalibration = "São necessárias ≥2 amostras para a calibração.";

struct FiniteRange {
    double low = 0.0, high = 0.0;
    bool any = false;
};

// Values that are not finite are ignored; a series without any has range 0.
FiniteRange finite_range(const std::vector<double>& v) {
    FiniteRange r;
    for (const double value : v) {
        if (!std::isfinite(value)) continue;
        if (!r.any) {
            // Starting from the first finite value keeps 0 out of the range: {5, 7} gives 5 to 7,
            // not 0 to 7.
            r.low = r.high = value;
            r.any = true;
        } else {
            r.low = std::min(r.low, value);
            r.high = std::max(r.high, value);
        }
    }
    return r;
}

}  // namespace

CalibrationRecord BatchEngine::calibration(std::span<const double> values,
                                           const std::optional<std::vector<std::string>>& categories,
                                           const std::optional<std::vector<double>>& errors) {
    CalibrationRecord rec;
    rec.y.assign(values.begin(), values.end());
    rec.x.resize(rec.y.size());
    for (std::size_t i = 0; i < rec.x.size(); ++i) rec.x[i] = static_cast<double>(i);
    rec.categories = categories;
    rec.errors = errors;

    // Samples without the parameter come as not-a-number; the line goes through the others.
    std::vector<double> xs, ys;
    // The remaining values keep their original indexes. {2, NaN, 6} leaves the points (0, 2) and
    // (2, 6), hence slope 2 and intercept 2.
    for (std::size_t i = 0; i < rec.y.size(); ++i)
        if (std::isfinite(rec.y[i])) {
            xs.push_back(rec.x[i]);
            ys.push_back(rec.y[i]);
        }
    if (xs.size() < 2) throw Error(kTooFewForCalibration);

    const double n = static_cast<double>(xs.size());
    double mx = 0.0, my = 0.0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        mx += xs[i];
        my += ys[i];
    }
    mx /= n;
    my /= n;
    double sxx = 0.0, sxy = 0.0, ss_tot = 0.0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        sxx += (xs[i] - mx) * (xs[i] - mx);
        sxy += (xs[i] - mx) * (ys[i] - my);
        ss_tot += (ys[i] - my) * (ys[i] - my);
    }
    // sxx cannot be zero: at least two points remain and their indexes differ.
    rec.slope = sxy / sxx;
    rec.intercept = my - rec.slope * mx;
    double ss_res = 0.0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double r = ys[i] - (rec.slope * xs[i] + rec.intercept);
        ss_res += r * r;
    }
    // Equal values leave a few ulp of rounding in SS_tot; that is still "no spread" (R² 1).
    double largest = 0.0;
    for (const double v : ys) largest = std::max(largest, std::abs(v));
    // Allows each value a deviation of 8 epsilon times the largest magnitude, squared and summed
    // as in ss_tot. Four values of 1 give a floor of about 1.3e-29. When all are zero, both sides
    // are 0 and the strict comparison still chooses 1.
    const double spread_floor = n * std::pow(8.0 * std::numeric_limits<double>::epsilon() * largest, 2);
    rec.r2 = ss_tot > spread_floor ? 1.0 - ss_res / ss_tot : 1.0;

    // The indexes were collected in ascending order, so the first and last are the ends of the
    // line.
    const double lo = xs.front(), hi = xs.back();
    rec.fit_x.resize(kCalibrationLinePoints);
    rec.fit_y.resize(kCalibrationLinePoints);
    for (std::size_t j = 0; j < kCalibrationLinePoints; ++j) {
        rec.fit_x[j] = lo + (hi - lo) * static_cast<double>(j) / static_cast<double>(kCalibrationLinePoints - 1);
        rec.fit_y[j] = rec.slope * rec.fit_x[j] + rec.intercept;
    }
    // Rounding in the interpolation could miss the end, so the last point is set exactly.
    rec.fit_x.back() = hi;
    rec.fit_y.back() = rec.slope * hi + rec.intercept;

    char text[128];
    std::snprintf(text, sizeof text, "y = %.4g·x + %.4g", rec.slope, rec.intercept);
    rec.equation = text;
    return rec;
}

std::vector<StackedSpectrum> BatchEngine::stack_spectra(double offset_frac, bool normalize) const {
    // The mean peak-to-peak height sets the spacing when spectra are not normalized: heights 2 and
    // 4 give 3, and with offset_frac 0.6 the offsets run 0, 1.8. If every series is flat, 1 stands
    // in so that the curves still separate.
    double amp = 0.0;
    for (const SampleResult& s : samples) {
        const FiniteRange r = finite_range(s.y);
        amp += r.high - r.low;
    }
    if (!samples.empty()) amp /= static_cast<double>(samples.size());
    if (amp == 0.0) amp = 1.0;

    std::vector<StackedSpectrum> out;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const SampleResult& s = samples[i];
        StackedSpectrum entry;
        entry.label = s.label;
        entry.x = s.x;
        entry.color = s.color;
        std::vector<double> y = s.y;
        double step = offset_frac * amp;
        if (normalize) {
            const FiniteRange r = finite_range(y);
            // A flat series skips the division, since its range is 0. Values that are not finite
            // stay in the curve.
            if (r.high > r.low)
                for (auto& v : y) v = (v - r.low) / (r.high - r.low);
            step = offset_frac;
        }
        entry.offset = static_cast<double>(i) * step;
        for (auto& v : y) v += entry.offset;
        entry.y_shifted = std::move(y);
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace velorim::batch
