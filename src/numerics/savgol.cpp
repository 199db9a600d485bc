/*
 * Smooths evenly spaced samples by fitting a polynomial to each window and taking its value there.
 * One projection matrix serves the whole series: its middle row becomes the symmetric taps
 * convolved over the interior, and its outer rows fill the half window at each end, where no
 * centred window fits. The interior goes to a kernel specialised for the half-width when there is
 * one, otherwise to a cache-blocked loop.
 */
#include "numerics/savgol.h"

#include "base/error.h"

#include <Eigen/Dense>

#include <algorithm>
#include <utility>

namespace velorim::numerics {

namespace {

// Output block kept in cache while every tap of the window is added.
constexpr std::size_t kBlock = 2048;

// Least-squares projection onto polynomials of degree `order` over positions -h..h (scaled to
// [-1, 1] for conditioning): row p of the result holds the weights that give the fitted
// polynomial's value at position p - h.
Eigen::MatrixXd projection_weights(std::size_t window, int order) {
    const auto w = static_cast<Eigen::Index>(window);
    // h must not be 0, since positions are divided by it; savgol_filter returns early for a window
    // of 1.
    const double h = static_cast<double>(window / 2);
    Eigen::MatrixXd vander(w, order + 1);
    for (Eigen::Index i = 0; i < w; ++i) {
        const double t = (static_cast<double>(i) - h) / h;
        double power = 1.0;
        for (int k = 0; k <= order; ++k) {
            vander(i, k) = power;
            power *= t;
        }
    }
    // Solving against the identity yields the pseudo-inverse, which maps samples to coefficients;
    // multiplying by vander turns those into fitted values at every position.
    const Eigen::MatrixXd pinv = vander.colPivHouseholderQr().solve(Eigen::MatrixXd::Identity(w, w));
    return vander * pinv;
}

// Symmetric interior taps: out[i] = c0*y[i] + sum_k c_k*(y[i-k] + y[i+k]). The usual half-widths
// get a kernel with the tap count fixed at compile time, which unrolls and vectorises across i.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VELORIM_SAVGOL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VELORIM_SAVGOL_CLONES
#endif

// Reads y from begin - Half to end - 1 + Half, so the caller must keep begin >= Half and end +
// Half within the series.
template <std::size_t Half>
VELORIM_SAVGOL_CLONES void convolve_fixed(const double* __restrict y, double* __restrict out, std::size_t begin, std::size_t end,
                                          const double* taps) {
    // The local copy cannot alias out, so the taps need not be reloaded after each store.
    double c[Half + 1];
    for (std::size_t k = 0; k <= Half; ++k) c[k] = taps[k];
    for (std::size_t i = begin; i < end; ++i) {
        double acc = c[0] * y[i];
        for (std::size_t k = 1; k <= Half; ++k) acc += c[k] * (y[i - k] + y[i + k]);
        out[i] = acc;
    }
}

VELORIM_SAVGOL_CLONES void convolve_blocked(const double* y, double* out, std::size_t begin, std::size_t end, const double* taps,
                                            std::size_t half) {
    for (std::size_t block = begin; block < end; block += kBlock) {
        const std::size_t stop = std::min(end, block + kBlock);
        for (std::size_t i = block; i < stop; ++i) out[i] = taps[0] * y[i];
        // Taps are the outer loop here, so each pass is a plain sum over i, and the block keeps
        // the partly summed outputs in cache between passes.
        for (std::size_t k = 1; k <= half; ++k) {
            const double c = taps[k];
            const double* left = y - k;
            const double* right = y + k;
            for (std::size_t i = block; i < stop; ++i) out[i] += c * (left[i] + right[i]);
        }
    }
}

template <std::size_t... Halves>
void convolve_symmetric(const double* y, double* out, std::size_t begin, std::size_t end, const double* taps, std::size_t half,
                        std::index_sequence<Halves...>) {
    // The fold tries half-widths 1 to sizeof...(Halves) and stops at the first match; the comma
    // expression turns the void call into true.
    const bool fixed = ((half == Halves + 1 ? (convolve_fixed<Halves + 1>(y, out, begin, end, taps), true) : false) || ...);
    if (!fixed) convolve_blocked(y, out, begin, end, taps, half);
}

// Half-widths 1 to 16 cover odd windows from 3 to 33.
constexpr std::size_t kFixedHalfWidths = 16;

}  // namespace

std::vector<double> savgol_filter(std::span<const double> y, std::size_t window, int order) {
    if (window % 2 == 0 || order < 0 || static_cast<std::size_t>(order) >= window) {
        throw Error("Janela ou ordem inválida para o filtro de Savitzky–Golay.");
    }
    const std::size_t n = y.size();
    if (n < window) throw Error("Pontos insuficientes para a janela do filtro de Savitzky–Golay.");
    const std::size_t half = window / 2;
    std::vector<double> out(n);
    if (window == 1) {
        std::copy(y.begin(), y.end(), out.begin());
        return out;
    }
    const Eigen::MatrixXd proj = projection_weights(window, order);
    std::vector<double> taps(half + 1);
    for (std::size_t k = 0; k <= half; ++k) {
        // Mirrored weights are equal in exact arithmetic; averaging removes their rounding
        // difference, as the kernels apply one tap to both sides. Window 5 with order 2 gives
        // 17/35, 12/35 and -3/35.
        taps[k] = 0.5 * (proj(static_cast<Eigen::Index>(half), static_cast<Eigen::Index>(half + k)) +
                         proj(static_cast<Eigen::Index>(half), static_cast<Eigen::Index>(half - k)));
    }
    convolve_symmetric(y.data(), out.data(), half, n - half, taps.data(), half, std::make_index_sequence<kFixedHalfWidths>{});
    // The ends reuse the fits of the first and last full windows, read off centre. With n = 10 and
    // window 5, rows 3 and 4 applied to y[5..9] give out[8] and out[9].
    for (std::size_t p = 0; p < half; ++p) {
        double head = 0.0;
        double tail = 0.0;
        for (std::size_t j = 0; j < window; ++j) {
            head += proj(static_cast<Eigen::Index>(p), static_cast<Eigen::Index>(j)) * y[j];
            tail += proj(static_cast<Eigen::Index>(window - half + p), static_cast<Eigen::Index>(j)) * y[n - window + j];
        }
        out[p] = head;
        out[n - half + p] = tail;
    }
    return out;
}

}  // namespace velorim::numerics
