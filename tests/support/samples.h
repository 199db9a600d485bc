#pragma once
// Sample arrays the tests build their inputs from.
#include <cstddef>
#include <vector>

namespace velorim::test_support {

// n evenly spaced values from a to b, both included (a alone when n is 1).
std::vector<double> linspace(double a, double b, std::size_t n);

// f applied to every element of x.
template <class F>
std::vector<double> map(const std::vector<double>& x, F f) {
    std::vector<double> y;
    y.reserve(x.size());
    for (const double v : x) y.push_back(f(v));
    return y;
}

// A deterministic stand-in for noise in (−1, 1), the same for every run and machine.
double noise(std::size_t i);

}  // namespace velorim::test_support
