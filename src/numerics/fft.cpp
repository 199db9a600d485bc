#include "numerics/fft.h"

#include "base/error.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velorim::numerics {

namespace {

using Complex = std::complex<double>;

// Transforms of up to this many points run all their stages while the block sits in cache.
constexpr std::size_t kCacheBlock = std::size_t{1} << 13;

bool is_power_of_two(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }

void require_power_of_two(std::size_t n) {
    if (!is_power_of_two(n)) throw Error("FFT: o comprimento precisa ser uma potência de 2.");
}

// e^(−2πik/n) for k < n/2. The second quarter is the first turned by −i, which halves the
// trigonometric calls; each value is computed directly so the error does not grow with k.
std::vector<Complex> unit_roots(std::size_t n) {
    std::vector<Complex> w(n / 2);
    const double step = -2.0 * std::numbers::pi / static_cast<double>(n);
    const std::size_t quarter = n / 4;
    if (quarter == 0) {
        for (std::size_t k = 0; k < w.size(); ++k) w[k] = std::polar(1.0, step * static_cast<double>(k));
        return w;
    }
    for (std::size_t k = 0; k < quarter; ++k) w[k] = std::polar(1.0, step * static_cast<double>(k));
    for (std::size_t k = quarter; k < w.size(); ++k) w[k] = Complex(w[k - quarter].imag(), -w[k - quarter].real());
    return w;
}

// Twiddles of every stage of a transform of m points laid end to end (stage `len` reads
// entries len/2 … len − 1), taken from the roots of order roots_n (a multiple of m).
std::vector<Complex> stage_twiddles(std::size_t m, const std::vector<Complex>& roots, std::size_t roots_n, bool inverse) {
    std::vector<Complex> table(m);
    for (std::size_t len = 2; len <= m; len <<= 1) {
        const std::size_t half = len / 2, stride = roots_n / len;
        for (std::size_t k = 0; k < half; ++k) {
            const Complex r = roots[k * stride];
            table[half + k] = inverse ? std::conj(r) : r;
        }
    }
    return table;
}

// Steps j through the bit reversals of 0, 1, 2, … for a length n (a power of two).
std::size_t next_reversed(std::size_t j, std::size_t n) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    return j ^ bit;
}

void bit_reverse(std::span<Complex> data) {
    const std::size_t n = data.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        j = next_reversed(j, n);
        if (i < j) std::swap(data[i], data[j]);
    }
}

void butterflies(Complex* data, std::size_t count, std::size_t len, const Complex* tw) {
    const std::size_t half = len / 2;
    for (std::size_t start = 0; start < count; start += len) {
        Complex* a = data + start;
        Complex* b = a + half;
        for (std::size_t k = 0; k < half; ++k) {
            // Written out: the library's complex product checks for infinities on every call.
            const double wr = tw[k].real(), wi = tw[k].imag();
            const double tr = b[k].real() * wr - b[k].imag() * wi;
            const double ti = b[k].real() * wi + b[k].imag() * wr;
            const double ar = a[k].real(), ai = a[k].imag();
            b[k] = Complex(ar - tr, ai - ti);
            a[k] = Complex(ar + tr, ai + ti);
        }
    }
}

// Unscaled transform of data (length m, a power of two) with roots of order roots_n. The callers
// that build their input can store it in bit-reversed order themselves and save a pass.
void run_transform(std::span<Complex> data, const std::vector<Complex>& roots, std::size_t roots_n, bool inverse,
                   bool input_bit_reversed = false) {
    const std::size_t m = data.size();
    if (m == 1) return;
    if (!input_bit_reversed) bit_reverse(data);
    const std::vector<Complex> tw = stage_twiddles(m, roots, roots_n, inverse);
    const std::size_t block = std::min(m, kCacheBlock);
    for (std::size_t start = 0; start < m; start += block)
        for (std::size_t len = 2; len <= block; len <<= 1) butterflies(data.data() + start, block, len, tw.data() + len / 2);
    for (std::size_t len = block * 2; len <= m; len <<= 1) butterflies(data.data(), m, len, tw.data() + len / 2);
}

// e^(−2πik/n) for k ≤ n/2, from the table of k < n/2.
Complex root_at(const std::vector<Complex>& roots, std::size_t k) { return k < roots.size() ? roots[k] : Complex(-1.0, 0.0); }

}  // namespace

std::size_t next_power_of_two(std::size_t n) {
    std::size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

void fft_in_place(std::span<Complex> data, bool inverse) {
    const std::size_t n = data.size();
    require_power_of_two(n);
    run_transform(data, unit_roots(n), n, inverse);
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
    const std::vector<Complex> roots = unit_roots(n);
    std::vector<Complex> z(h);
    for (std::size_t m = 0, r = 0; m < h; ++m, r = next_reversed(r, h)) z[r] = Complex(x[2 * m], x[2 * m + 1]);
    run_transform(z, roots, n, false, true);
    std::vector<Complex> out(h + 1);
    for (std::size_t k = 0; k <= h; ++k) {
        const Complex zk = z[k % h];
        const Complex zr = std::conj(z[(h - k) % h]);
        const Complex even = 0.5 * (zk + zr);
        const Complex odd = Complex(0.0, -0.5) * (zk - zr);
        out[k] = even + root_at(roots, k) * odd;
    }
    return out;
}

std::vector<double> inverse_real_fft(std::span<const Complex> spectrum, std::size_t n) {
    require_power_of_two(n);
    if (n < 2 || spectrum.size() != n / 2 + 1) throw Error("FFT: espectro com tamanho incompatível.");
    const std::size_t h = n / 2;
    const std::vector<Complex> roots = unit_roots(n);
    std::vector<Complex> z(h);
    for (std::size_t k = 0, r = 0; k < h; ++k, r = next_reversed(r, h)) {
        const Complex xk = spectrum[k];
        const Complex xr = std::conj(spectrum[h - k]);
        const Complex even = 0.5 * (xk + xr);
        const Complex odd = 0.5 * (xk - xr) * std::conj(roots[k]);
        z[r] = even + Complex(0.0, 1.0) * odd;
    }
    run_transform(z, roots, n, true, true);
    const double scale = 1.0 / static_cast<double>(h);
    std::vector<double> x(n);
    for (std::size_t m = 0; m < h; ++m) {
        x[2 * m] = z[m].real() * scale;
        x[2 * m + 1] = z[m].imag() * scale;
    }
    return x;
}

}  // namespace velorim::numerics
