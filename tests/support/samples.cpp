/*
 * Builds evenly spaced samples and repeatable pseudo-noise for test inputs.
 */
#include "support/samples.h"

#include <cmath>

namespace velorim::test_support {

std::vector<double> linspace(double a, double b, std::size_t n) {
    std::vector<double> v(n);
    // A single sample is a itself, since i / (n − 1) would be 0 / 0.
    for (std::size_t i = 0; i < n; ++i)
        v[i] = n == 1 ? a : a + (b - a) * static_cast<double>(i) / static_cast<double>(n - 1);
    return v;
}

double noise(std::size_t i) { return std::fmod(std::sin(static_cast<double>(i) * 78.233 + 12.9898) * 43758.5453, 1.0); }

}  // namespace velorim::test_support
