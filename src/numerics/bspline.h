#pragma once
// B-splines of degree k on a knot vector with (k + 1)-fold end knots.
#include <cstddef>
#include <span>
#include <vector>

namespace velorim::numerics {

// The index l of the knot interval [t_l, t_(l+1)) that holds x, clamped to the spline's range
// so that the right end belongs to the last interval.
std::size_t knot_interval(std::span<const double> knots, int degree, double x);

// The k + 1 basis functions B_(l-k) ... B_l that do not vanish at x in interval l.
void basis_values(std::span<const double> knots, int degree, std::size_t l, double x, double* out);

// The k-th derivatives of B_(l-k) ... B_l, constant over interval l.
void basis_top_derivatives(std::span<const double> knots, int degree, std::size_t l, double* out);

struct BSpline {
    std::vector<double> knots;
    std::vector<double> coefficients;  // knots.size() - degree - 1 of them
    int degree = 3;

    double operator()(double x) const;
    std::vector<double> evaluate(std::span<const double> x) const;
};

}  // namespace velorim::numerics
