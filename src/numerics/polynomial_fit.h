#pragma once
// Least-squares polynomial fitting. Abscissas are centred and scaled before the fit, so high
// offsets (wavenumbers in the thousands) do not spoil the conditioning.
#include <span>
#include <vector>

namespace velorim::numerics {

struct Polynomial {
    double center = 0.0;
    double scale = 1.0;
    std::vector<double> coefficients;  // in powers of (x − center)/scale, ascending

    double operator()(double x) const;
    std::vector<double> evaluate(std::span<const double> x) const;
};

// Rank-deficient problems (fewer distinct abscissas than coefficients) get a basic solution
// instead of failing.
Polynomial fit_polynomial(std::span<const double> x, std::span<const double> y, int degree);

}  // namespace velorim::numerics
