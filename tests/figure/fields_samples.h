/*
 * Evaluates a caller's function at the nodes of a square grid and returns the results as flat
 * vectors, for scalar or for two-component fields. Both builders walk y outside and x inside, so
 * row r, column c lands at r*n + c: with n = 3, row 1, column 2 is index 5.
 */
#pragma once
// Sampled grids and fields shared by the field-artist tests and the gallery.
#include <cmath>
#include <vector>

#include "figure/scalar_mappable.h"
#include "support/samples.h"

namespace velorim::figure::testing {

using test_support::linspace;

template <class F>
GridData sample_grid(size_t n, double lo, double hi, F f) {
    GridData g{linspace(lo, hi, n), linspace(lo, hi, n), {}};
    g.z.reserve(n * n);
    for (double y : g.y)
        for (double x : g.x) g.z.push_back(f(x, y));
    return g;
}

struct FieldSamples {
    std::vector<double> x, y;    // grid axes
    std::vector<double> px, py;  // every grid point, row-major
    std::vector<double> u, v, speed;
};

template <class F>
FieldSamples sample_field(size_t n, double lo, double hi, F f) {
    FieldSamples s{linspace(lo, hi, n), linspace(lo, hi, n), {}, {}, {}, {}, {}};
    for (double y : s.y)
        for (double x : s.x) {
            // f must return something that unpacks into exactly two values, such as a pair.
            const auto [u, v] = f(x, y);
            s.px.push_back(x);
            s.py.push_back(y);
            s.u.push_back(u);
            s.v.push_back(v);
            s.speed.push_back(std::hypot(u, v));
        }
    return s;
}

}  // namespace velorim::figure::testing
