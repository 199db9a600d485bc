/*
 * Builds two repeatable data sets from fixed seeds: a synthetic spectrum held in two vectors, and
 * a tab-separated text of number pairs. Both add noise from normal, which turns pairs of
 * splitmix64 outputs into Gaussian samples. No generator state is kept between calls, so the order
 * of calls does not change the data.
 */
#pragma once
// The inputs of bench/peer/bench_peer.py rebuilt in C++ from its portable generator (splitmix64 +
// Box–Muller, see bench/peer/data/README.md), so both sides time the same data.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace peer {

// Computes element i of the stream directly from seed and i, without the elements before it. The
// unsigned arithmetic wraps modulo 2^64, which the mixing relies on.
inline std::uint64_t splitmix64(std::uint64_t seed, std::uint64_t i) {
    std::uint64_t z = seed + (i + 1) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

inline std::vector<double> normal(std::uint64_t seed, std::size_t n) {
    std::vector<double> out(n);
    const double scale = std::ldexp(1.0, -53);
    for (std::size_t i = 0; i < n; ++i) {
        // The shift keeps 53 bits, which a double holds exactly. Adding 1 moves the range to 2^-53
        // through 1, so the logarithm below never receives 0. Sample i uses stream elements 2i and
        // 2i + 1: sample 3 takes 6 and 7.
        const double u1 = static_cast<double>((splitmix64(seed, 2 * i) >> 11) + 1) * scale;
        const double u2 = static_cast<double>(splitmix64(seed, 2 * i + 1) >> 11) * scale;
        out[i] = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
    }
    return out;
}

struct Spectrum {
    std::vector<double> x, y;
};

// x = linspace(100, 3200, n) cm⁻¹; sloped background, a broad hump, ten Lorentzian peaks, noise.
inline Spectrum raman(std::size_t n) {
    struct Peak {
        double x0, amplitude, hwhm;
    };
    constexpr Peak kPeaks[] = {{520, 1500, 6},  {785, 300, 10},  {1001, 2200, 4}, {1350, 700, 25}, {1450, 500, 15},
                               {1580, 1200, 12}, {1605, 600, 10}, {2700, 400, 35}, {2930, 900, 20}, {3060, 350, 15}};
    Spectrum s{std::vector<double>(n), std::vector<double>(n)};
    const auto noise = normal(7, n);
    const double step = (3200.0 - 100.0) / static_cast<double>(n - 1);
    for (std::size_t i = 0; i < n; ++i) {
        // The last point is set outright, so rounding in the multiplication cannot move the end of
        // the axis off 3200.
        const double x = i + 1 == n ? 3200.0 : static_cast<double>(i) * step + 100.0;
        double y = 800.0 + 0.15 * (x - 100.0) + 400.0 * std::exp(-std::pow((x - 1800.0) / 1400.0, 2));
        // Each term equals the amplitude at the centre and half of it one hwhm away: the first
        // peak adds 1500 at 520 and 750 at 526.
        for (const auto& p : kPeaks) y += p.amplitude * p.hwhm * p.hwhm / ((x - p.x0) * (x - p.x0) + p.hwhm * p.hwhm);
        s.x[i] = x;
        s.y[i] = y + 8.0 * noise[i];
    }
    return s;
}

// n lines "%.3f\t%.4f\n" with decimal commas: x_i = 0.0005·i, y_i = 1000·sin(x_i)·exp(−x_i/300) + 5·n_i.
inline std::string decimal_comma_text(std::size_t n) {
    const auto noise = normal(11, n);
    std::string text;
    text.reserve(n * 18);
    char line[64];
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) * 0.0005;
        const double y = 1000.0 * std::sin(x) * std::exp(-x / 300.0) + 5.0 * noise[i];
        const int len = std::snprintf(line, sizeof line, "%.3f\t%.4f\n", x, y);
        for (int k = 0; k < len; ++k) text += line[k] == '.' ? ',' : line[k];
    }
    return text;
}

}  // namespace peer
