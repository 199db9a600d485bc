/*
 * Checks the FFT routines and the autocorrelation against sums written out directly from their
 * definitions. A fixed, irregular signal feeds both sides, so a failure repeats exactly. The slow
 * sums serve as the reference, which keeps the tests free of fixture files.
 */
#include "numerics/autocorrelation.h"
#include "base/error.h"
#include "numerics/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

using namespace velorim::numerics;

namespace {

// Reducing k * j modulo n keeps the angle below one turn, where it loses less precision: for n =
// 256 and k = j = 255, 65025 becomes 1.
std::vector<std::complex<double>> naive_dft(const std::vector<double>& x) {
    const std::size_t n = x.size();
    std::vector<std::complex<double>> out(n);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t j = 0; j < n; ++j)
            out[k] += x[j] * std::polar(1.0, -2.0 * std::numbers::pi * double(k * j % n) / double(n));
    return out;
}

std::vector<double> wiggly(std::size_t n) {
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = std::sin(0.37 * double(i)) + 0.01 * double(i * i % 17) - 0.2;
    return x;
}

}  // namespace

TEST(Fft, RealTransformMatchesDirectSumsAndInverts) {
    for (const std::size_t n : {2u, 4u, 8u, 64u, 256u}) {
        const auto x = wiggly(n);
        const auto spectrum = real_fft(x);
        const auto dft = naive_dft(x);
        // A real signal's spectrum is conjugate symmetric, so bins 0 to n / 2 hold all of it.
        ASSERT_EQ(spectrum.size(), n / 2 + 1);
        for (std::size_t k = 0; k <= n / 2; ++k) EXPECT_LT(std::abs(spectrum[k] - dft[k]), 1e-10) << n << " " << k;
        const auto back = inverse_real_fft(spectrum, n);
        for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(back[i], x[i], 1e-12) << n << " " << i;
    }
}

TEST(Fft, RejectsLengthsThatAreNotPowersOfTwo) {
    std::vector<std::complex<double>> data(6);
    EXPECT_THROW(fft_in_place(data), velorim::Error);
    EXPECT_THROW(real_fft(std::vector<double>(12)), velorim::Error);
    EXPECT_EQ(next_power_of_two(0), 1u);
    EXPECT_EQ(next_power_of_two(1025), 2048u);
}

TEST(Autocorrelation, EqualsDirectSumsOnBothPaths) {
    for (const std::size_t n : {1u, 5u, 64u, 65u, 1000u}) {
        const auto u = wiggly(n);
        const auto r = autocorrelation(u);
        ASSERT_EQ(r.size(), n);
        // Samples the lags of long signals: n = 1000 steps by 21, while n = 5 visits each lag.
        for (std::size_t k = 0; k < n; k += 1 + n / 50) {
            double direct = 0.0;
            for (std::size_t i = 0; i + k < n; ++i) direct += u[i] * u[i + k];
            // r[0] is the sum of squares, which no other lag exceeds in magnitude, so it sets the
            // scale of the tolerance.
            EXPECT_NEAR(r[k], direct, 1e-9 * std::max(1.0, r[0])) << n << " lag " << k;
        }
    }
    EXPECT_TRUE(autocorrelation({}).empty());
}
