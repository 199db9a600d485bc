#include "numerics/fft.h"

#include "numerics/error.h"

#include <cmath>
#include <numbers>

namespace velorim::numerics {

namespace {

using Complex = std::complex<double>;

bool is_power_of_two(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }

void require_power_of_two(std::size_t n) {
    if (!is_power_of_two(n)) throw Error("FFT: o comprimento precisa ser uma potência de 2.");
}

// exp(sign·2πi·k/n) for k < n/2, computed directly so the error does not grow with k.
std::vector<Complex> twiddles(std::size_t n, double sign) {
    std::vector<Complex> w(n / 2);
    const double step = sign * 2.0 * std::numbers::pi / static_cast<double>(n);
    for (std::size_t k = 0; k < w.size(); ++k) w[k] = std::polar(1.0, step * static_cast<double>(k));
    return w;
}

void bit_reverse(std::span<Complex> data) {
    const std::size_t n = data.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
}

}  // namespace

std::size_t next_power_of_two(std::size_t n) {
    std::size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

void fft_in_place(std::span<Complex> data, bool inverse) {
    const std::size_t n = data.size();
    require_power_of_two(n);
    if (n == 1) return;
    bit_reverse(data);
    const std::vector<Complex> w = twiddles(n, inverse ? 1.0 : -1.0);
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::size_t half = len / 2;
        const std::size_t stride = n / len;
        for (std::size_t start = 0; start < n; start += len) {
            Complex* a = data.data() + start;
            Complex* b = a + half;
            for (std::size_t k = 0; k < half; ++k) {
                const Complex t = b[k] * w[k * stride];
                b[k] = a[k] - t;
                a[k] += t;
            }
        }
    }
    if (inverse) {
        const double scale = 1.0 / static_cast<double>(n);
        for (auto& v : data) v *= scale;
    }
}

// The real series is packed as z_m = x_2m + i·x_2m+1; one half-length transform Z then gives
// X_k = (Z_k + conj(Z_h−k))/2 − i·e^(−2πik/n)·(Z_k − conj(Z_h−k))/2, with h = n/2.
std::vector<Complex> real_fft(std::span<const double> x) {
    const std::size_t n = x.size();
    require_power_of_two(n);
    if (n < 2) throw Error("FFT: o comprimento precisa ser uma potência de 2.");
    const std::size_t h = n / 2;
    std::vector<Complex> z(h);
    for (std::size_t m = 0; m < h; ++m) z[m] = Complex(x[2 * m], x[2 * m + 1]);
    fft_in_place(z);
    std::vector<Complex> out(h + 1);
    const double step = -2.0 * std::numbers::pi / static_cast<double>(n);
    for (std::size_t k = 0; k <= h; ++k) {
        const Complex zk = z[k % h];
        const Complex zr = std::conj(z[(h - k) % h]);
        const Complex even = 0.5 * (zk + zr);
        const Complex odd = Complex(0.0, -0.5) * (zk - zr);
        out[k] = even + std::polar(1.0, step * static_cast<double>(k)) * odd;
    }
    return out;
}

std::vector<double> inverse_real_fft(std::span<const Complex> spectrum, std::size_t n) {
    require_power_of_two(n);
    if (n < 2 || spectrum.size() != n / 2 + 1) throw Error("FFT: espectro com tamanho incompatível.");
    const std::size_t h = n / 2;
    std::vector<Complex> z(h);
    const double step = 2.0 * std::numbers::pi / static_cast<double>(n);
    for (std::size_t k = 0; k < h; ++k) {
        const Complex xk = spectrum[k];
        const Complex xr = std::conj(spectrum[h - k]);
        const Complex even = 0.5 * (xk + xr);
        const Complex odd = 0.5 * (xk - xr) * std::polar(1.0, step * static_cast<double>(k));
        z[k] = even + Complex(0.0, 1.0) * odd;
    }
    fft_in_place(z, true);
    std::vector<double> x(n);
    for (std::size_t m = 0; m < h; ++m) {
        x[2 * m] = z[m].real();
        x[2 * m + 1] = z[m].imag();
    }
    return x;
}

}  // namespace velorim::numerics
