#pragma once
// Fast Fourier transforms of power-of-two length (iterative radix 2), with a real-input form
// that runs one complex transform of half the length.
#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace velorim::numerics {

// Smallest power of two not below n (1 for n = 0).
std::size_t next_power_of_two(std::size_t n);

// In-place transform; the length must be a power of two. The inverse is scaled by 1/n, so a
// forward transform followed by an inverse one gives the input back.
void fft_in_place(std::span<std::complex<double>> data, bool inverse = false);

// Spectrum bins 0 … n/2 of a real series whose length n is a power of two (n ≥ 2).
std::vector<std::complex<double>> real_fft(std::span<const double> x);

// The real series of length n (a power of two, n ≥ 2) whose spectrum bins 0 … n/2 are given.
std::vector<double> inverse_real_fft(std::span<const std::complex<double>> spectrum, std::size_t n);

}  // namespace velorim::numerics
