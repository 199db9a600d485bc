#include "numerics/simpson.h"

#include "base/error.h"

#include <algorithm>
#include <cmath>

namespace velorim::numerics {

namespace {

// Interval pairs whose width ratio stays below the first bound use the parabola; above the
// second, trapezoids; in between the two rules are blended, so moving one abscissa never makes
// the integral jump. Near-coincident abscissas otherwise give the parabola weights of order
// the ratio itself, and the noise of one sample swamps the integral.
constexpr double kParabolaRatio = 8.0;
constexpr double kTrapezoidRatio = 64.0;

// Share of the parabola's value for two adjacent widths; a zero width gives 0.
double parabola_share(double h0, double h1) {
    const double small = std::min(h0, h1);
    const double large = std::max(h0, h1);
    if (!(small > 0.0)) return 0.0;
    const double ratio = large / small;
    if (ratio <= kParabolaRatio) return 1.0;
    if (ratio >= kTrapezoidRatio) return 0.0;
    const double t = std::log(ratio / kParabolaRatio) / std::log(kTrapezoidRatio / kParabolaRatio);
    return 1.0 - t * t * (3.0 - 2.0 * t);
}

}  // namespace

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
        const double trapezoids = 0.5 * (h0 * (y[i] + y[i + 1]) + h1 * (y[i + 1] + y[i + 2]));
        const double share = parabola_share(h0, h1);
        if (share == 0.0) {
            total += trapezoids;
            continue;
        }
        const double hsum = h0 + h1;
        const double parabola =
            hsum / 6.0 * (y[i] * (2.0 - h1 / h0) + y[i + 1] * (hsum * hsum / (h0 * h1)) + y[i + 2] * (2.0 - h0 / h1));
        total += share * parabola + (1.0 - share) * trapezoids;
    }
    if (n % 2 == 0) {
        const double h1 = x[n - 2] - x[n - 3];
        const double h2 = x[n - 1] - x[n - 2];
        const double trapezoid = 0.5 * h2 * (y[n - 2] + y[n - 1]);
        const double share = parabola_share(h1, h2);
        if (share == 0.0) return total + trapezoid;
        const double alpha = (2.0 * h2 * h2 + 3.0 * h1 * h2) / (6.0 * (h1 + h2));
        const double beta = (h2 * h2 + 3.0 * h1 * h2) / (6.0 * h1);
        const double eta = h2 * h2 * h2 / (6.0 * h1 * (h1 + h2));
        total += share * (alpha * y[n - 1] + beta * y[n - 2] - eta * y[n - 3]) + (1.0 - share) * trapezoid;
    }
    return total;
}

}  // namespace velorim::numerics
