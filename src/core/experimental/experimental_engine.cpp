/*
 * Keeps one current table and passes the signal operations on to free functions of the same
 * namespace. load_file fills df through read_file, get_data_xy then takes two channels out of it
 * as sorted copies, and the caller can hand those to the other methods. These work on their
 * arguments alone and leave df as it was. Averaging over files shares read_file but not the table.
 */
#include "core/experimental/experimental_engine.h"

#include "core/experimental/readers/data_import.h"
#include "core/experimental/signal/normalization.h"
#include "core/experimental/raman/raman.h"
#include "core/experimental/signal/signal_ops.h"
#include "core/experimental/averaging/tl_average.h"
#include "base/error.h"

#include <algorithm>
#include <numeric>

namespace velorim::experimental {

namespace {

const char* const kImportFailurePrefix = "Falha na Extração de Dados: ";
const char* const kInvalidColumnsMessage = "Colunas inválidas ou arquivo não carregado.";

}  // namespace

// The bad_alloc handler has to come first: that type derives from std::exception, whose handler
// would otherwise take it and append its what() text instead of the Portuguese reason.
DataTable ExperimentalEngine::read_file(const std::string& filepath) {
    try {
        return import_data_file(filepath);
    } catch (const std::bad_alloc&) {
        throw Error(std::string(kImportFailurePrefix) + "memória insuficiente para ler o arquivo.");
    } catch (const std::exception& e) {
        throw Error(kImportFailurePrefix + std::string(e.what()));
    }
}

std::vector<std::string> ExperimentalEngine::load_file(const std::string& filepath) {
    // read_file returns or throws before the assignment starts, which is what keeps the old table
    // after a failed load.
    df = read_file(filepath);
    return df->channel_names();
}

XYData ExperimentalEngine::get_data_xy(const std::string& col_x, const std::string& col_y) const {
    if (!df) throw Error(kInvalidColumnsMessage);
    const Channel* cx = df->find(col_x);
    const Channel* cy = df->find(col_y);
    if (!cx || !cy) throw Error(kInvalidColumnsMessage);
    const auto& xs = cx->values;
    const auto& ys = cy->values;
    // Indices are sorted instead of values, so one permutation reorders both channels: x = {3, 1,
    // 2} gives order {1, 2, 0}, and y = {30, 10, 20} comes out as {10, 20, 30}. Samples with equal
    // x keep their table order.
    std::vector<std::size_t> order(xs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // NaN sorts last so that the order stays a strict weak ordering.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // A value differs from itself only when it is NaN; two NaNs then compare as equal, so x =
        // {NaN, 2, 1} gives order {2, 1, 0}.
        const bool a_nan = xs[a] != xs[a];
        const bool b_nan = xs[b] != xs[b];
        if (a_nan || b_nan) return !a_nan && b_nan;
        return xs[a] < xs[b];
    });
    XYData out;
    out.first.reserve(order.size());
    out.second.reserve(order.size());
    for (const std::size_t i : order) {
        out.first.push_back(xs[i]);
        out.second.push_back(ys[i]);
    }
    return out;
}

double ExperimentalEngine::calculate_integral(std::span<const double> x, std::span<const double> y) const {
    // The namespace qualifier is needed here and in the methods below that share their function's
    // name: without it the call would find the member itself.
    return experimental::calculate_integral(x, y);
}

XYData ExperimentalEngine::calculate_derivative(std::span<const double> x, std::span<const double> y) const {
    return experimental::calculate_derivative(x, y);
}

std::vector<double> ExperimentalEngine::calculate_running_integral(std::span<const double> x, std::span<const double> y) const {
    return experimental::calculate_running_integral(x, y);
}

std::vector<double> ExperimentalEngine::smooth_data(std::span<const double> y, long window) const {
    return experimental::smooth_data(y, window);
}

std::vector<double> ExperimentalEngine::correct_baseline(std::span<const double> x, std::span<const double> y,
                                                         const std::string& method, double lam) const {
    return experimental::correct_baseline(x, y, method, lam);
}

std::vector<double> ExperimentalEngine::_als_baseline(std::span<const double> x, std::span<const double> y, double lam, double p,
                                                      int niter) const {
    // x serves only this length check; the correction itself works on y.
    if (x.size() != y.size()) throw Error("x e y devem ter o mesmo número de pontos.");
    return als_corrected(y, lam, p, niter);
}

std::vector<double> ExperimentalEngine::compute_manual_baseline(std::span<const double> x,
                                                                const std::vector<std::pair<double, double>>& baseline_points) const {
    return experimental::compute_manual_baseline(x, baseline_points);
}

std::vector<double> ExperimentalEngine::normalize(std::span<const double> x, std::span<const double> y,
                                                  const std::string& norm_type) const {
    return normalize_signal(x, y, norm_type);
}

DeconvolutionResult ExperimentalEngine::raman_deconvolution(std::span<const double> x, std::span<const double> y,
                                                            double n_peaks, const std::string& peak_type) const {
    return experimental::raman_deconvolution(x, y, n_peaks, peak_type);
}

FileAverage ExperimentalEngine::average_tl_files(std::span<const std::string> file_list, std::size_t col_x_idx,
                                                 std::size_t col_y_idx) {
    const ChannelLoader load = [](const std::string& path) {
        std::vector<std::vector<double>> channels;
        // The loop keeps the returned table alive until it ends, so its values can be moved out
        // instead of copied. An error from read_file reaches the averaging function, which skips
        // that file.
        for (auto& channel : read_file(path).channels) channels.push_back(std::move(channel.values));
        return channels;
    };
    return experimental::average_tl_files(file_list, load, col_x_idx, col_y_idx);
}

CycleAverage ExperimentalEngine::average_tl_intra(std::span<const double> x, std::span<const double> y,
                                                  std::optional<long> n_cycles, bool normalize) const {
    // A requested count only lowers the number of cycles: asking for 8 of a record with 5 whole
    // ones uses at most 5, and a negative count ends in an error.
    return experimental::average_tl_intra(x, y, n_cycles, normalize);
}

DecayAverage ExperimentalEngine::average_tl_decay(std::span<const double> x, std::span<const double> y,
                                                  std::optional<long> n_cycles) const {
    return experimental::average_tl_decay(x, y, n_cycles);
}

}  // namespace velorim::experimental
