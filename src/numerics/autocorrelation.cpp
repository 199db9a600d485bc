#include "numerics/autocorrelation.h"

#include "numerics/fft.h"

#include <algorithm>
#include <complex>

namespace velorim::numerics {

namespace {

// Below this length the direct sums are as fast and exact.
constexpr std::size_t kDirectSumMaxLength = 64;

std::vector<double> direct_autocorrelation(std::span<const double> u) {
    const std::size_t n = u.size();
    std::vector<double> r(n, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        double sum = 0.0;
        for (std::size_t i = 0; i + k < n; ++i) sum += u[i] * u[i + k];
        r[k] = sum;
    }
    return r;
}

}  // namespace

std::vector<double> autocorrelation(std::span<const double> u) {
    const std::size_t n = u.size();
    if (n <= kDirectSumMaxLength) return direct_autocorrelation(u);
    // Zero padding to at least 2N − 1 turns the circular correlation into the linear one.
    const std::size_t padded = next_power_of_two(2 * n - 1);
    std::vector<double> buffer(padded, 0.0);
    std::copy(u.begin(), u.end(), buffer.begin());
    std::vector<std::complex<double>> spectrum = real_fft(buffer);
    for (auto& bin : spectrum) bin = std::norm(bin);
    std::vector<double> r = inverse_real_fft(spectrum, padded);
    r.resize(n);
    return r;
}

}  // namespace velorim::numerics
