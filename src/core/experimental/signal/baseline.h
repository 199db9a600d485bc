#pragma once
// Automatic background removal of a measured signal, by method text.
#include <span>
#include <string>
#include <vector>

namespace velorim::experimental {

// The method texts of the control panel; any text is accepted and searched for the key words
// "Linear", "Polinomial", "ALS" and "Mínimo", in that order.
inline const char* const kDefaultBaselineMethod = "Linear  (ponto a ponto)";
inline constexpr double kDefaultAlsLambda = 100000.0;

// y − baseline; y unchanged when no key word occurs.
std::vector<double> correct_baseline(std::span<const double> x, std::span<const double> y,
                                     const std::string& method = kDefaultBaselineMethod, double lam = kDefaultAlsLambda);

// y − z with z the asymmetric least squares baseline (x is not used).
std::vector<double> als_corrected(std::span<const double> y, double lam = kDefaultAlsLambda, double p = 0.01, int niter = 15);

// The baselines themselves.
std::vector<double> linear_baseline(std::span<const double> x, std::span<const double> y);
std::vector<double> polynomial_baseline(std::span<const double> x, std::span<const double> y);
std::vector<double> local_minimum_baseline(std::span<const double> x, std::span<const double> y);

}  // namespace velorim::experimental
