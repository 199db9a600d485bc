#include "core/experimental/averaging/tl_average.h"

#include "numerics/autocorrelation.h"
#include "base/error.h"
#include "numerics/find_peaks.h"
#include "numerics/linear_extrapolation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace velorim::experimental {

namespace {

constexpr std::size_t kCycleGridPoints = 200;
constexpr std::size_t kMinCycleSamples = 4;
constexpr std::size_t kMinPeriodLag = 5;
constexpr std::size_t kMinPeriodLagDivisor = 20;  // the shortest lag searched is N/20 samples
constexpr std::size_t kDecayFallbackEnd = 100;    // half the cycle grid
constexpr std::size_t kDecayMinEnd = 3;
constexpr double kTinyFirstValue = 1e-30;

constexpr const char* kNoValidFile = "Nenhum arquivo TL válido foi carregado.";
constexpr const char* kNoPeriod =
    "Não foi possível detectar períodos no sinal.\nVerifique se o sinal possui ciclos repetitivos.";
constexpr const char* kNoCompleteCycle = "Nenhum ciclo completo encontrado no sinal.";

void require_same_length(std::span<const double> x, std::span<const double> y) {
    if (x.size() != y.size()) throw Error("x e y têm comprimentos diferentes.");
}

// Sorts (x, y) pairs by ascending x; not-a-number x values go last.
void sort_pairs(std::vector<double>& x, std::vector<double>& y) {
    std::vector<std::size_t> order(x.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (std::isnan(x[b])) return !std::isnan(x[a]);
        return x[a] < x[b];
    });
    std::vector<double> xs(x.size()), ys(y.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        xs[i] = x[order[i]];
        ys[i] = y[order[i]];
    }
    x = std::move(xs);
    y = std::move(ys);
}

struct MeanAndDeviation {
    std::vector<double> mean;
    std::vector<double> std_dev;
};

// Column-wise mean and deviation of equally long series, with divisor n − ddof.
MeanAndDeviation column_statistics(const std::vector<std::vector<double>>& series, std::size_t length,
                                   std::size_t ddof) {
    MeanAndDeviation out{std::vector<double>(length, 0.0), std::vector<double>(length, 0.0)};
    const double n = static_cast<double>(series.size());
    for (const auto& s : series)
        for (std::size_t j = 0; j < length; ++j) out.mean[j] += s[j];
    for (auto& m : out.mean) m /= n;
    if (series.size() <= ddof) return out;
    for (const auto& s : series)
        for (std::size_t j = 0; j < length; ++j) {
            const double d = s[j] - out.mean[j];
            out.std_dev[j] += d * d;
        }
    const double divisor = n - static_cast<double>(ddof);
    for (auto& v : out.std_dev) v = std::sqrt(v / divisor);
    return out;
}

// Index of the first extreme, a not-a-number value counting as the extreme.
template <typename Better>
std::size_t first_extreme(const std::vector<double>& v, Better better) {
    std::size_t best = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (std::isnan(v[i])) return i;
        if (better(v[i], v[best])) best = i;
    }
    return best;
}

std::string period_too_long_message(double period) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4g", period);
    return std::string("Período detectado (") + text + ") maior que o sinal total.";
}

// Lag of the first non-negative local maximum of the autocorrelation beyond the shortest lag.
std::size_t detect_period_lag(std::span<const double> y) {
    const std::size_t n = y.size();
    const double mean = n == 0 ? 0.0 : std::accumulate(y.begin(), y.end(), 0.0) / static_cast<double>(n);
    std::vector<double> u(y.begin(), y.end());
    for (auto& v : u) v -= mean;
    const std::vector<double> r = numerics::autocorrelation(u);
    const std::size_t min_lag = std::max(kMinPeriodLag, n / kMinPeriodLagDivisor);
    if (min_lag >= r.size()) throw Error(kNoPeriod);
    numerics::PeakCriteria criteria;
    criteria.min_height = 0.0;
    const auto peaks = numerics::find_peaks(std::span<const double>(r).subspan(min_lag), criteria);
    if (peaks.empty()) throw Error(kNoPeriod);
    return min_lag + peaks.front();
}

// Every cycle resampled at the grid, with the one-cycle record's reading of its window.
std::vector<std::vector<double>> resample_cycles(std::span<const double> x, std::span<const double> y,
                                                 double period, std::size_t cycles, bool normalize,
                                                 const std::vector<double>& grid) {
    std::vector<std::vector<double>> kept;
    std::vector<double> times, values;
    for (std::size_t k = 0; k < cycles; ++k) {
        const double start = x[0] + static_cast<double>(k) * period;
        const double end = x[0] + static_cast<double>(k + 1) * period;
        times.clear();
        values.clear();
        for (std::size_t i = 0; i < x.size(); ++i)
            if (x[i] >= start && x[i] < end) {
                times.push_back(x[i] - start);
                values.push_back(y[i]);
            }
        if (times.size() < kMinCycleSamples) continue;
        if (normalize && std::none_of(values.begin(), values.end(), [](double v) { return std::isnan(v); })) {
            const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
            const double low = *lo, high = *hi;
            if (high > low)
                for (auto& v : values) v = (v - low) / (high - low);
        }
        try {
            kept.push_back(numerics::interpolate_linear_extended(times, values, grid));
        } catch (const Error&) {
            // A window whose samples share one time cannot be resampled; it counts as incomplete.
        }
    }
    return kept;
}

}  // namespace

FileAverage average_tl_files(std::span<const std::string> file_list, const ChannelLoader& load,
                             std::size_t col_x_idx, std::size_t col_y_idx) {
    FileAverage out;
    std::vector<std::vector<double>> series;
    for (const auto& path : file_list) {
        try {
            std::vector<std::vector<double>> channels = load(path);
            if (col_x_idx >= channels.size() || col_y_idx >= channels.size()) continue;
            std::vector<double> x = channels[col_x_idx];
            std::vector<double> y = channels[col_y_idx];
            require_same_length(x, y);
            sort_pairs(x, y);
            if (series.empty()) {
                out.x = std::move(x);
                series.push_back(std::move(y));
            } else {
                series.push_back(numerics::interpolate_linear_extended(x, y, out.x));
            }
        } catch (const std::exception&) {
            // Unusable files are left out of the average without notice.
        }
    }
    if (series.empty()) throw Error(kNoValidFile);
    auto stats = column_statistics(series, out.x.size(), 0);
    out.mean = std::move(stats.mean);
    out.std_dev = std::move(stats.std_dev);
    out.n_files = series.size();
    return out;
}

CycleAverage average_tl_intra(std::span<const double> x, std::span<const double> y, std::optional<long> n_cycles,
                              bool normalize) {
    require_same_length(x, y);
    const std::size_t lag = detect_period_lag(y);
    const double period = x[lag] - x[0];
    // A record without a positive time step has no usable period.
    if (!(period > 0.0) || !std::isfinite(period)) throw Error(kNoPeriod);

    const double whole = std::floor((x.back() - x[0]) / period);
    long cycles = whole >= 1e9 ? 1000000000L : static_cast<long>(std::max(whole, -1.0));
    if (n_cycles && *n_cycles != 0) cycles = std::min(*n_cycles, cycles);
    if (cycles < 1) throw Error(period_too_long_message(period));

    CycleAverage out;
    out.period = period;
    out.t.resize(kCycleGridPoints);
    for (std::size_t j = 0; j < kCycleGridPoints; ++j)
        out.t[j] = static_cast<double>(j) * period / static_cast<double>(kCycleGridPoints);

    const auto kept = resample_cycles(x, y, period, static_cast<std::size_t>(cycles), normalize, out.t);
    if (kept.empty()) throw Error(kNoCompleteCycle);
    auto stats = column_statistics(kept, kCycleGridPoints, 1);
    out.mean = std::move(stats.mean);
    out.std_dev = std::move(stats.std_dev);
    out.n_cycles = kept.size();
    return out;
}

DecayAverage average_tl_decay(std::span<const double> x, std::span<const double> y, std::optional<long> n_cycles) {
    const CycleAverage cycles = average_tl_intra(x, y, n_cycles, false);
    const std::size_t n = cycles.mean.size();

    const std::size_t i_max = first_extreme(cycles.mean, [](double a, double b) { return a > b; });
    std::vector<double> mean(n), deviation(n);
    for (std::size_t i = 0; i < n; ++i) {
        mean[i] = cycles.mean[(i + i_max) % n];
        deviation[i] = cycles.std_dev[(i + i_max) % n];
    }
    std::size_t i_min = first_extreme(mean, [](double a, double b) { return a < b; });
    if (i_min < kDecayMinEnd) i_min = kDecayFallbackEnd;
    mean.resize(i_min + 1);
    deviation.resize(i_min + 1);

    std::vector<double> steps(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) steps[i] = cycles.t[i + 1] - cycles.t[i];
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
    double dt = steps[steps.size() / 2];
    if (steps.size() % 2 == 0) {
        const double lower = *std::max_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2));
        dt = 0.5 * (dt + lower);
    }

    DecayAverage out;
    out.t.resize(mean.size());
    for (std::size_t i = 0; i < mean.size(); ++i) out.t[i] = static_cast<double>(i) * dt;
    const double y0 = std::abs(mean[0]) <= kTinyFirstValue ? 1.0 : mean[0];
    for (auto& v : mean) v /= y0;
    for (auto& v : deviation) v /= std::abs(y0);
    out.mean = std::move(mean);
    out.std_dev = std::move(deviation);
    out.n_cycles = cycles.n_cycles;
    out.period = cycles.period;
    return out;
}

}  // namespace velorim::experimental
