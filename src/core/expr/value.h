#pragma once
// The values the expression language computes with: a single number or an array with the shape
// of the samples, real, or complex where sph_harm brings complex numbers in.
#include "base/sample_allocator.h"

#include <complex>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

namespace velorim::expr {

// Results are written in full before anyone reads them, so their storage is not zero-filled.
using Samples = std::vector<double, numerics::SampleAllocator<double>>;

struct Value {
    std::vector<std::size_t> shape;  // empty for a single number; {n} or {rows, cols} for arrays
    Samples re;                      // one entry for a single number, else one per element
    Samples im;                      // empty when the value is real

    static Value scalar(double value);
    static Value complex_scalar(std::complex<double> value);
    static Value array(std::span<const double> values);  // shape {n}
    static Value array(std::initializer_list<double> values) { return array(std::span(values.begin(), values.size())); }
    static Value grid(std::span<const double> values, std::size_t rows, std::size_t cols);
    static Value grid(std::initializer_list<double> values, std::size_t rows, std::size_t cols) {
        return grid(std::span(values.begin(), values.size()), rows, cols);
    }

    bool is_scalar() const { return shape.empty(); }
    bool is_complex() const { return !im.empty(); }
    std::size_t size() const { return re.size(); }
};

// What the renderers draw: the real part, one entry per element (a single number gives one entry).
std::vector<double> real_part(const Value& value);

// The sample grids of two axes: ys.size() rows and xs.size() columns, point (i, j) = (xs[j], ys[i]).
std::pair<Value, Value> meshgrid(std::span<const double> xs, std::span<const double> ys);

}  // namespace velorim::expr
