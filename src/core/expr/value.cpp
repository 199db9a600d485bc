/*
 * Builds values under one convention: an empty shape marks a single number, and an empty im marks
 * a real value. Arrays are copied from the caller's span, with grids stored row after row.
 */
#include "core/expr/value.h"

#include "base/error.h"

#include <utility>

namespace velorim::expr {

Value Value::scalar(double value) { return Value{{}, {value}, {}}; }

// Stays complex even when the imaginary part is zero, since is_complex only tests whether im has
// entries.
Value Value::complex_scalar(std::complex<double> value) {
    return Value{{}, {value.real()}, {value.imag()}};
}

Value Value::array(std::span<const double> values) {
    return Value{{values.size()}, Samples(values.begin(), values.end()), {}};
}

Value Value::grid(std::span<const double> values, std::size_t rows, std::size_t cols) {
    if (values.size() != rows * cols) throw Error("grade com número de elementos diferente de linhas × colunas");
    return Value{{rows, cols}, Samples(values.begin(), values.end()), {}};
}

std::vector<double> real_part(const Value& value) { return {value.re.begin(), value.re.end()}; }

std::pair<Value, Value> meshgrid(std::span<const double> xs, std::span<const double> ys) {
    Samples gx(xs.size() * ys.size()), gy(gx.size());
    for (std::size_t r = 0; r < ys.size(); ++r) {
        for (std::size_t c = 0; c < xs.size(); ++c) {
            // With three xs and two ys, r = 1 and c = 2 fill element 5.
            gx[r * xs.size() + c] = xs[c];
            gy[r * xs.size() + c] = ys[r];
        }
    }
    const std::vector<std::size_t> shape{ys.size(), xs.size()};
    return {Value{shape, std::move(gx), {}}, Value{shape, std::move(gy), {}}};
}

}  // namespace velorim::expr
