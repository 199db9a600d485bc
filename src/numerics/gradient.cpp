/*
 * Differentiates and integrates samples over uneven abscissas, each function on its own and with
 * one output per sample. Neighbouring abscissas must differ for the derivative, as their spacing
 * is a divisor.
 */
#include "numerics/gradient.h"

#include "base/error.h"

namespace velorim::numerics {

std::vector<double> gradient(std::span<const double> x, std::span<const double> y) {
    if (x.size() != y.size()) throw Error("x e y devem ter o mesmo número de pontos.");
    const std::size_t n = y.size();
    if (n < 2) throw Error("São necessários ao menos 2 pontos para calcular a derivada.");
    std::vector<double> dy(n);
    dy[0] = (y[1] - y[0]) / (x[1] - x[0]);
    dy[n - 1] = (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double hl = x[i] - x[i - 1];
        const double hr = x[i + 1] - x[i];
        // Slope at x[i] of the parabola through the three samples: for x = 0, 1, 3 and y = 0, 1, 9
        // it is (9 − 0 + 3) / 6 = 2.
        dy[i] = (hl * hl * y[i + 1] - hr * hr * y[i - 1] + (hr * hr - hl * hl) * y[i]) / (hl * hr * (hl + hr));
    }
    return dy;
}

std::vector<double> cumulative_trapezoid(std::span<const double> x, std::span<const double> y) {
    if (x.size() != y.size()) throw Error("x e y devem ter o mesmo número de pontos.");
    std::vector<double> out(y.size());
    double running = 0.0;
    for (std::size_t i = 1; i < y.size(); ++i) {
        running += 0.5 * (x[i] - x[i - 1]) * (y[i] + y[i - 1]);
        out[i] = running;
    }
    return out;
}

}  // namespace velorim::numerics
