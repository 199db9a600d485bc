/*
 * Fits a polynomial by least squares in the variable t = (x - center)/scale and evaluates it
 * through the same mapping, so the coefficients mean nothing without the centre and scale stored
 * beside them.
 */
#include "numerics/polynomial_fit.h"

#include "base/error.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>

namespace velorim::numerics {

double Polynomial::operator()(double x) const {
    const double t = (x - center) / scale;
    double value = 0.0;
    // Horner's scheme from the highest power down: coefficients {1, 2, 3} at t = 2 give 3, then 8,
    // then 17.
    for (auto it = coefficients.rbegin(); it != coefficients.rend(); ++it) value = value * t + *it;
    return value;
}

std::vector<double> Polynomial::evaluate(std::span<const double> x) const {
    std::vector<double> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = (*this)(x[i]);
    return out;
}

Polynomial fit_polynomial(std::span<const double> x, std::span<const double> y, int degree) {
    if (x.size() != y.size() || x.empty() || degree < 0) throw Error("Dados insuficientes para o ajuste polinomial.");
    Polynomial p;
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    // Abscissas from 1000 to 3000 give centre 2000 and scale 1000, so t runs from -1 to 1.
    p.center = 0.5 * (*lo + *hi);
    p.scale = 0.5 * (*hi - *lo);
    // A single distinct abscissa has half-range 0, which would divide by zero below; the negated
    // test also catches NaN.
    if (!(p.scale > 0.0) || !std::isfinite(p.scale)) p.scale = 1.0;
    if (!std::isfinite(p.center)) p.center = 0.0;
    const auto rows = static_cast<Eigen::Index>(x.size());
    Eigen::MatrixXd a(rows, degree + 1);
    Eigen::VectorXd b(rows);
    for (Eigen::Index i = 0; i < rows; ++i) {
        const double t = (x[static_cast<std::size_t>(i)] - p.center) / p.scale;
        double power = 1.0;
        for (int k = 0; k <= degree; ++k) {
            a(i, k) = power;
            power *= t;
        }
        b(i) = y[static_cast<std::size_t>(i)];
    }
    const Eigen::VectorXd c = a.colPivHouseholderQr().solve(b);
    p.coefficients.assign(c.data(), c.data() + c.size());
    return p;
}

}  // namespace velorim::numerics
