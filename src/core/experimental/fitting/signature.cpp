/*
 * Classifies the shape of a sampled signal and supplies starting parameters for the catalogue
 * models. _signature averages the samples into at most 48 bins, reads slopes, peaks and
 * correlations from that smoothed copy and turns them into flags. Later flags combine earlier
 * ones, so the order of the blocks matters. Height thresholds scale with the y span of the full
 * record, so they follow the units of the data. _p0_for stands apart from this and works from the
 * raw samples through the model table.
 */
#include "core/experimental/fitting/signature.h"

#include "core/experimental/fitting/model_table.h"
#include "base/error.h"

#include <algorithm>
#include <cmath>

namespace velorim::experimental {

namespace {

constexpr double kPeakProminence = 0.06;       // of the y span
constexpr double kMonotonicShare = 0.8;        // of the coarse steps
constexpr double kStraightLineR2 = 0.985;
constexpr double kInflectionShare = 0.15;      // of the derivative's span
constexpr double kInflectionSlope = 0.1;       // of span_y/span_x
constexpr double kExpCorrelation = 0.93;
constexpr double kSymmetryCorrelation = 0.9;
constexpr double kHeavyTailWidth = 0.4;        // of the x span
constexpr double kNegativeTolerance = 0.02;    // of the y span
constexpr std::size_t kMinTlSamples = 10;

const char* const kMsgTooFewSamples = "São necessárias ao menos 2 amostras para analisar o sinal.";

double mean(std::span<const double> v) {
    double sum = 0.0;
    for (const double value : v) sum += value;
    return sum / static_cast<double>(v.size());
}

// Pearson correlation; NaN when either series is constant.
double pearson(std::span<const double> a, std::span<const double> b) {
    const double ma = mean(a);
    const double mb = mean(b);
    double sab = 0.0, saa = 0.0, sbb = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    // A constant series has no spread to divide by. The NaN fails the later > comparisons, so such
    // input leaves exp_like and symmetric false.
    if (saa == 0.0 || sbb == 0.0) return std::nan("");
    return sab / std::sqrt(saa * sbb);
}

// Central differences for uneven spacing inside, one-sided at the ends.
std::vector<double> derivative(std::span<const double> x, std::span<const double> y) {
    // Needs at least two points and distinct neighbouring x values, since each formula divides by
    // the gaps.
    const std::size_t n = y.size();
    std::vector<double> d(n);
    d[0] = (y[1] - y[0]) / (x[1] - x[0]);
    d[n - 1] = (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double hl = x[i] - x[i - 1];
        const double hr = x[i + 1] - x[i];
        // Weighting each neighbour by the square of the opposite gap makes the result exact for a
        // parabola. With x = 0, 1, 3 and y = x², hl = 1 and hr = 2 give (1·9 − 4·0 + 3·1) /
        // (1·2·3) = 2, the true slope at x = 1.
        d[i] = (hl * hl * y[i + 1] - hr * hr * y[i - 1] + (hr * hr - hl * hl) * y[i]) / (hl * hr * (hl + hr));
    }
    return d;
}

// R² of the least-squares line; 1.0 for a constant series, 0.0 when the fit is not finite.
double line_r2(std::span<const double> x, std::span<const double> y) {
    const double mx = mean(x);
    const double my = mean(y);
    double sxx = 0.0, sxy = 0.0, syy = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
        syy += (y[i] - my) * (y[i] - my);
    }
    if (!std::isfinite(sxx) || !std::isfinite(sxy) || !std::isfinite(syy)) return 0.0;
    // A flat series thus counts as a straight line, and _signature skips its inflection search.
    if (syy == 0.0) return 1.0;
    const double slope = sxx > 0 ? sxy / sxx : 0.0;
    double ss_res = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double r = y[i] - (my + slope * (x[i] - mx));
        ss_res += r * r;
    }
    const double r2 = 1.0 - ss_res / syy;
    return std::isfinite(r2) ? r2 : 0.0;
}

std::vector<double> negated(std::span<const double> v) {
    std::vector<double> out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = -v[i];
    return out;
}

int count_peaks(std::span<const double> v, double prominence) {
    return static_cast<int>(prominent_peaks(v, prominence).size());
}

// Keeps thresholds above zero and divisions defined when the signal is flat or x does not advance.
double span_or_one(double span) { return span == 0.0 ? 1.0 : span; }

}  // namespace

std::vector<std::size_t> prominent_peaks(std::span<const double> values, double min_prominence) {
    std::vector<std::size_t> peaks;
    const std::size_t n = values.size();
    // The first and last samples are never peaks, since a peak needs a lower sample on both sides.
    std::size_t i = 1;
    while (i + 1 < n) {
        if (values[i - 1] < values[i]) {
            // Runs along a flat top to the first sample that differs. For 0, 2, 2, 2, 1 the rise
            // is at i = 1 and ahead stops at 4, so the middle is (1 + 4 − 1) / 2 = 2. A plateau
            // that rises again or reaches the end is not a peak.
            std::size_t ahead = i + 1;
            while (ahead + 1 < n && values[ahead] == values[i]) ++ahead;
            if (values[ahead] < values[i]) {
                const std::size_t middle = (i + ahead - 1) / 2;
                const double height = values[middle];
                // Prominence is the height above the higher of two minima, one per side, each
                // sought until a taller sample or the end of the data. In the same example the
                // minima are 0 and 1, so the prominence is 2 − 1 = 1.
                double left_min = height;
                for (std::size_t j = middle + 1; j-- > 0 && values[j] <= height;) left_min = std::min(left_min, values[j]);
                double right_min = height;
                for (std::size_t j = middle; j < n && values[j] <= height; ++j) right_min = std::min(right_min, values[j]);
                if (height - std::max(left_min, right_min) >= min_prominence) peaks.push_back(middle);
                i = ahead;
                continue;
            }
        }
        ++i;
    }
    return peaks;
}

std::pair<std::vector<double>, std::vector<double>> _coarse(std::span<const double> x, std::span<const double> y,
                                                           std::size_t n_bins) {
    const std::size_t n = y.size();
    if (n <= n_bins) return {std::vector<double>(x.begin(), x.end()), std::vector<double>(y.begin(), y.end())};
    std::vector<double> xc, yc;
    for (std::size_t j = 0; j < n_bins; ++j) {
        // Integer edges spread the remainder along the record without gap or overlap. With 100
        // samples in 48 bins most bins hold two, while bin 11 holds three, samples 22 to 24.
        const std::size_t begin = j * n / n_bins;
        const std::size_t end = (j + 1) * n / n_bins;
        if (end <= begin) continue;
        double sx = 0.0, sy = 0.0;
        for (std::size_t i = begin; i < end; ++i) {
            sx += x[i];
            sy += y[i];
        }
        xc.push_back(sx / static_cast<double>(end - begin));
        yc.push_back(sy / static_cast<double>(end - begin));
    }
    return {xc, yc};
}

SignalSignature _signature(std::span<const double> x, std::span<const double> y) {
    const std::size_t n = y.size();
    if (n < 2 || x.size() != n) throw Error(kMsgTooFewSamples);
    const auto [ymin, ymax] = std::minmax_element(y.begin(), y.end());
    const double span_y = span_or_one(*ymax - *ymin);
    const double span_x = span_or_one(x.back() - x.front());
    const auto [xc, yc] = _coarse(x, y);
    const std::vector<double> dyc = derivative(xc, yc);
    const std::size_t m = yc.size();

    SignalSignature sig;
    std::size_t rising = 0, falling = 0;
    for (std::size_t i = 0; i + 1 < m; ++i) {
        if (yc[i + 1] - yc[i] > 0) ++rising;
        if (yc[i + 1] - yc[i] < 0) ++falling;
    }
    // Flat steps count for neither direction but still raise the number needed. 48 bins make 47
    // steps and a threshold of 37.6, so 38 must go the same way; both flags cannot hold at once.
    const double needed = kMonotonicShare * static_cast<double>(m - 1);
    sig.mono_inc = static_cast<double>(rising) >= needed;
    sig.mono_dec = static_cast<double>(falling) >= needed;
    sig.monotonic = sig.mono_inc || sig.mono_dec;

    const double prom = kPeakProminence * span_y;
    const std::vector<std::size_t> peaks = prominent_peaks(yc, prom);
    sig.n_peaks = static_cast<int>(peaks.size());
    sig.n_troughs = count_peaks(negated(yc), prom);
    sig.single_peak = sig.n_peaks == 1;
    sig.multi_peak = sig.n_peaks >= 2;
    sig.oscillatory = sig.n_peaks + sig.n_troughs >= 4;

    int inflections = 0;
    // An inflection is a peak or trough of the slope. On a nearly straight signal the slope holds
    // little but noise, so the count stays 0.
    if (!(line_r2(xc, yc) > kStraightLineR2)) {
        const auto [dmin, dmax] = std::minmax_element(dyc.begin(), dyc.end());
        // The second term is a floor tied to the average slope, so small ripples do not count when
        // the derivative barely varies.
        const double dprom = std::max(kInflectionShare * (*dmax - *dmin), kInflectionSlope * span_y / span_x);
        inflections = count_peaks(dyc, dprom) + count_peaks(negated(dyc), dprom);
    }

    // The logarithm needs positive values, so one bin at or below zero leaves exp_like false. The
    // absolute correlation lets decay qualify as well as growth.
    if (std::all_of(yc.begin(), yc.end(), [](double v) { return v > 0; })) {
        std::vector<double> logs(m);
        for (std::size_t i = 0; i < m; ++i) logs[i] = std::log(std::max(yc[i], 1e-30));
        sig.exp_like = std::abs(pearson(xc, logs)) > kExpCorrelation;
    }

    if (sig.single_peak) {
        const std::size_t k = peaks.front();
        const std::size_t w = std::min(k, m - 1 - k);
        if (w >= 3) {
            std::vector<double> left(yc.begin() + static_cast<std::ptrdiff_t>(k - w), yc.begin() + static_cast<std::ptrdiff_t>(k));
            std::vector<double> right_reversed;
            for (std::size_t i = 0; i < w; ++i) right_reversed.push_back(yc[m - 1 - i]);
            sig.symmetric = pearson(left, right_reversed) > kSymmetryCorrelation;
        }
        // Half height is measured from zero, not from a baseline. Only the outermost bins at or
        // above it set the width, so a dip between them does not narrow it: over a span of 10,
        // bins at 3 and 7.5 give 0.45, which exceeds 0.4.
        const double half = yc[k] / 2.0;
        std::size_t first = m, last = 0, members = 0;
        for (std::size_t i = 0; i < m; ++i) {
            if (yc[i] >= half) {
                first = std::min(first, i);
                last = i;
                ++members;
            }
        }
        if (members > 1 && span_x > 0) sig.heavy_tail = (xc[last] - xc[first]) / span_x > kHeavyTailWidth;
    }

    // x must be strictly positive, so one sample at x = 0 clears this flag and tl_like with it,
    // while y may dip below zero by less than 2% of its span.
    sig.all_positive = std::all_of(x.begin(), x.end(), [](double v) { return v > 0; }) &&
                       std::all_of(y.begin(), y.end(), [&](double v) { return v > -kNegativeTolerance * span_y; });
    sig.sigmoid_like = sig.monotonic && inflections >= 1 && inflections <= 2 && !sig.oscillatory && !sig.exp_like;
    // Uses the raw sample count, and the strict comparison asks for at least 11. Zero inflections
    // are accepted here, unlike in sigmoid_like, so a straight line can still qualify.
    sig.tl_like = sig.all_positive && sig.monotonic && n > kMinTlSamples && inflections <= 2 && !sig.oscillatory;
    return sig;
}

std::vector<double> _p0_for(ModelId id, std::span<const double> x, std::span<const double> y) {
    // Computed before the null check, so empty data is refused even for a model without a guess
    // function.
    const GuessBasis basis = guess_basis(x, y);
    const ModelRow& row = model_row(id);
    if (row.guess == nullptr) return {1.0, 1.0};
    const GuessValues values = row.guess(basis);
    return std::vector<double>(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(row.labels.count));
}

}  // namespace velorim::experimental
