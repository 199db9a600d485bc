#include "core/experimental/averaging/tl_average.h"

#include "base/error.h"
#include "numerics/linear_extrapolation.h"
#include "numerics/period_estimate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace velorim::experimental {

namespace {

constexpr std::size_t kCycleGridPoints = 200;
constexpr std::size_t kMinCycleSamples = 4;
// A sample may lie this many steps off the even grid (timestamps rounded on export).
constexpr double kSamplingTolerance = 0.5;
constexpr std::size_t kDecayFallbackEnd = 100;    // half the cycle grid
// The mean cycle has left its top once this many samples in a row lie more than this many
// standard errors below its maximum, and more than this share of its swing.
constexpr double kPlateauBand = 5.0;
constexpr std::size_t kSamplesBelowTop = 3;
constexpr double kTopShareOfSwing = 0.005;
constexpr std::size_t kPlateauSamples = 8;  // a top this long is flat rather than a sharp peak
constexpr std::size_t kDecayMinEnd = 3;
constexpr double kTinyFirstValue = 1e-30;

constexpr const char* kNoValidFile = "Nenhum arquivo TL válido foi carregado.";
constexpr const char* kNoPeriod =
    "Não foi possível detectar períodos no sinal.\nVerifique se o sinal possui ciclos repetitivos.";
constexpr const char* kNoCompleteCycle = "Nenhum ciclo completo encontrado no sinal.";
constexpr const char* kUnevenSampling =
    "O tempo do sinal não é amostrado a intervalos regulares.\n"
    "A média de ciclos requer um passo de tempo constante.";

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

double median(std::vector<double> v) {
    const auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), middle, v.end());
    if (v.size() % 2 == 1) return *middle;
    return 0.5 * (*middle + *std::max_element(v.begin(), middle));
}

// Where the mean cycle starts to fall. On a flat, noisy top the maximum itself lands anywhere
// along it: the start is then the last sample within the noise of the top before the mean stays
// below it. A sharp top is instead followed back up from where the mean has clearly fallen, while
// it keeps rising, since the first steps of a fall may be smaller than the noise.
std::size_t decay_start(const CycleAverage& cycles) {
    const std::vector<double>& mean = cycles.mean;
    const std::size_t n = mean.size();
    const std::size_t i_max = first_extreme(mean, [](double a, double b) { return a > b; });
    const double top = mean[i_max];
    if (std::isnan(top)) return i_max;
    const double bottom = *std::min_element(mean.begin(), mean.end());
    const double resolution = kTopShareOfSwing * (top - bottom);
    // Standard errors of the mean: typical, and of one sample (those read beyond a window's
    // samples are noisier).
    const double cycle_root = cycles.n_cycles < 2 ? 0.0 : 1.0 / std::sqrt(static_cast<double>(cycles.n_cycles));
    const double typical_error = median(cycles.std_dev) * cycle_root;
    auto on_top = [&](std::size_t i) {
        const double error = std::max(typical_error, cycles.std_dev[i] * cycle_root);
        return mean[i] >= top - std::max(kPlateauBand * error, resolution);
    };
    auto before = [&](std::size_t i) { return (i + n - 1) % n; };

    std::size_t fallen = i_max, below = 0;
    for (std::size_t k = 1; k < n && below < kSamplesBelowTop; ++k) {
        const std::size_t i = (i_max + k) % n;
        if (on_top(i)) {
            below = 0;
        } else if (below++ == 0) {
            fallen = i;
        }
    }
    if (below < kSamplesBelowTop) return i_max;
    const std::size_t last_on_top = before(fallen);
    std::size_t plateau = 0;
    for (std::size_t i = last_on_top; on_top(i) && plateau < kPlateauSamples; i = before(i)) ++plateau;
    if (plateau >= kPlateauSamples) return last_on_top;

    std::size_t i = fallen;
    while (i != i_max && mean[before(i)] > mean[i]) i = before(i);
    return i;
}

std::string period_too_long_message(double period) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4g", period);
    return std::string("Período detectado (") + text + ") maior que o sinal total.";
}

// Each sample within a fraction of a step of the even grid from x_0 to x_last.
bool evenly_sampled(std::span<const double> x, double step) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double grid = x[0] + static_cast<double>(i) * step;
        if (!(std::abs(x[i] - grid) <= kSamplingTolerance * step)) return false;
    }
    return true;
}

// The period in the unit of x, from the sample lag at which the record best repeats itself.
double detect_period(std::span<const double> x, std::span<const double> y) {
    if (x.size() < 2) throw Error(kNoPeriod);
    const double step = (x.back() - x.front()) / static_cast<double>(x.size() - 1);
    // A record without a positive time step has no usable period.
    if (!(step > 0.0) || !std::isfinite(step)) throw Error(kNoPeriod);
    if (!evenly_sampled(x, step)) throw Error(kUnevenSampling);
    const std::optional<double> lag = numerics::fundamental_period(y);
    if (!lag) throw Error(kNoPeriod);
    return *lag * step;
}

// Every cycle resampled at the grid, with the one-cycle record's reading of its window.
std::vector<std::vector<double>> resample_cycles(std::span<const double> x, std::span<const double> y,
                                                 double period, std::size_t cycles, bool normalize,
                                                 const std::vector<double>& grid) {
    std::vector<std::vector<double>> kept;
    std::vector<double> times, values;
    // Windows are visited through the samples they hold, so empty ones cost nothing.
    std::size_t i = 0;
    while (i < x.size()) {
        const double index = std::max(0.0, std::floor((x[i] - x[0]) / period));
        if (!(index < static_cast<double>(cycles))) break;
        auto k = static_cast<std::size_t>(index);
        // The division may round across a window edge.
        if (x[i] >= x[0] + static_cast<double>(k + 1) * period) {
            ++k;
        } else if (k > 0 && x[i] < x[0] + static_cast<double>(k) * period) {
            --k;
        }
        if (k >= cycles) break;
        const double start = x[0] + static_cast<double>(k) * period;
        const double end = x[0] + static_cast<double>(k + 1) * period;
        if (!(x[i] < end)) {
            ++i;
            continue;
        }
        times.clear();
        values.clear();
        for (; i < x.size() && x[i] < end; ++i)
            if (x[i] >= start) {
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
    const double period = detect_period(x, y);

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

    const std::size_t start = decay_start(cycles);
    std::vector<double> mean(n), deviation(n);
    for (std::size_t i = 0; i < n; ++i) {
        mean[i] = cycles.mean[(i + start) % n];
        deviation[i] = cycles.std_dev[(i + start) % n];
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
