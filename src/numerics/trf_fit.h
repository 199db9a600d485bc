#pragma once
// Bounded nonlinear least squares by the trust-region reflective method (Branch, Coleman & Li,
// 1999): Coleman–Li scaling of the variables near their bounds, steps reflected off the bounds,
// and the trust-region subproblem solved exactly from a singular value decomposition.
#include "numerics/least_squares.h"

#include <limits>

namespace velorim::numerics {

struct TrfOptions {
    std::vector<double> lower;  // empty: −∞ for every parameter
    std::vector<double> upper;  // empty: +∞ for every parameter
    double ftol = 1e-8;
    double xtol = 1e-8;
    double gtol = 1e-8;
    // Residual evaluations outside the Jacobian (finite differences are not counted); 0: 100·n.
    int max_evaluations = 0;
};

// Throws velorim::Error when the start lies outside the bounds, when a lower bound is not below
// its upper bound, or when the residuals at the start (or their sum of squares) are not finite.
// Otherwise returns; success is false when the budget ran out before a tolerance was met, or
// when there are more parameters than residuals (then nothing is evaluated).
LeastSquaresResult trf_fit(const LeastSquaresProblem& problem, std::span<const double> p0, const TrfOptions& options = {});

}  // namespace velorim::numerics
