#include "core/expr/value.h"

#include "base/error.h"

#include <utility>

namespace velorim::expr {

Value Value::scalar(double value) { return Value{{}, {value}, {}}; }

Value Value::complex_scalar(std::complex<double> value) {
    return Value{{}, {value.real()}, {value.imag()}};
}

Value Value::array(std::vector<double> values) {
    const std::size_t n = values.size();
    return Value{{n}, std::move(values), {}};
}

Value Value::grid(std::vector<double> values, std::size_t rows, std::size_t cols) {
    if (values.size() != rows * cols) throw Error("grade com número de elementos diferente de linhas × colunas");
    return Value{{rows, cols}, std::move(values), {}};
}

std::vector<double> real_part(const Value& value) { return value.re; }

std::pair<Value, Value> meshgrid(std::span<const double> xs, std::span<const double> ys) {
    std::vector<double> gx(xs.size() * ys.size()), gy(gx.size());
    for (std::size_t r = 0; r < ys.size(); ++r) {
        for (std::size_t c = 0; c < xs.size(); ++c) {
            gx[r * xs.size() + c] = xs[c];
            gy[r * xs.size() + c] = ys[r];
        }
    }
    return {Value::grid(std::move(gx), ys.size(), xs.size()), Value::grid(std::move(gy), ys.size(), xs.size())};
}

}  // namespace velorim::expr
