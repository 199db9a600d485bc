#pragma once
// A model written in the expression language, fitted to two channels by the same least-squares
// solvers as the catalogue: Levenberg–Marquardt without limits, the trust-region reflective
// method with them.
#include "numerics/fit_statistics.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velorim::experimental {

enum class FitMethod { lm, trf };

struct ExpressionFitSettings {
    std::string expression;              // of x and the parameters
    std::vector<std::string> names;      // the parameters, in the order of p0
    std::vector<double> p0;
    std::vector<double> lower;           // one limit per parameter, or none
    std::vector<double> upper;
    std::optional<FitMethod> method;     // absent: trf with limits, lm without
    std::optional<int> max_evaluations;  // absent: the method's budget
};

struct ExpressionFit {
    std::vector<double> params;
    double r2 = 0.0;
    double cost = 0.0;  // half the sum of squared residuals
    int nfev = 0;
    numerics::FitStatistics statistics;  // standard errors, intervals, covariance at the optimum
};

// Throws velorim::Error with the user's message: an expression that does not compile, settings
// that do not fit together, or a fit that does not converge.
ExpressionFit fit_expression(std::span<const double> x, std::span<const double> y, const ExpressionFitSettings& settings);

}  // namespace velorim::experimental
