#include "numerics/simpson.h"

#include "base/error.h"

namespace velorim::numerics {

double simpson(std::span<const double> x, std::span<const double> y) {
    if (x.size() != y.size()) throw Error("x e y devem ter o mesmo número de pontos.");
    const std::size_t n = y.size();
    if (n < 2) return 0.0;
    if (n == 2) return 0.5 * (x[1] - x[0]) * (y[0] + y[1]);
    // Pairs of intervals over the first n (odd) or n - 1 (even) samples.
    const std::size_t last_pair_end = n % 2 == 1 ? n - 1 : n - 2;
    double total = 0.0;
    for (std::size_t i = 0; i + 2 <= last_pair_end; i += 2) {
        const double h0 = x[i + 1] - x[i];
        const double h1 = x[i + 2] - x[i + 1];
        if (h0 == 0.0 || h1 == 0.0) {
            // A repeated abscissa carries no parabola; its zero-width interval adds nothing.
            total += 0.5 * (h0 * (y[i] + y[i + 1]) + h1 * (y[i + 1] + y[i + 2]));
            continue;
        }
        const double hsum = h0 + h1;
        total += hsum / 6.0 * (y[i] * (2.0 - h1 / h0) + y[i + 1] * (hsum * hsum / (h0 * h1)) + y[i + 2] * (2.0 - h0 / h1));
    }
    if (n % 2 == 0) {
        const double h1 = x[n - 2] - x[n - 3];
        const double h2 = x[n - 1] - x[n - 2];
        if (h1 == 0.0 || h2 == 0.0) return total + 0.5 * h2 * (y[n - 2] + y[n - 1]);
        const double alpha = (2.0 * h2 * h2 + 3.0 * h1 * h2) / (6.0 * (h1 + h2));
        const double beta = (h2 * h2 + 3.0 * h1 * h2) / (6.0 * h1);
        const double eta = h2 * h2 * h2 / (6.0 * h1 * (h1 + h2));
        total += alpha * y[n - 1] + beta * y[n - 2] - eta * y[n - 3];
    }
    return total;
}

}  // namespace velorim::numerics
