#pragma once
// What a least-squares fit says about its own parameters, from the Jacobian of the residuals at
// the optimum: covariance s²·(JᵀJ)⁻¹ with s² = SSR/(n − p), standard errors, 95 % Student-t
// intervals, correlations, and the usual goodness and model-comparison figures. A parameter the
// record cannot fix (JᵀJ singular or near singular along it) has no standard error: its entries
// are NaN and the fit is flagged as not identifiable, as it is when two parameters correlate
// beyond |0.999|.
#include <Eigen/Core>

#include <cstddef>
#include <span>
#include <vector>

namespace velorim::numerics {

struct FitStatistics {
    std::size_t n = 0;          // samples
    std::size_t p = 0;          // fitted parameters
    std::size_t dof = 0;        // n − p
    double ssr = 0.0;           // Σ r²
    double chi2_red = 0.0;      // SSR / dof; NaN without degrees of freedom
    double r2_adj = 0.0;        // 1 − (1 − R²)(n − 1)/(n − p)
    double aicc = 0.0;          // n·ln(SSR/n) + 2p + 2p(p + 1)/(n − p − 1); NaN when n − p − 1 ≤ 0
    double bic = 0.0;           // n·ln(SSR/n) + p·ln(n)
    bool identifiable = true;
    Eigen::MatrixXd covariance;          // p × p
    Eigen::MatrixXd correlation;         // p × p, 1 on the diagonal
    std::vector<double> stderr_values;   // NaN where indeterminate
    std::vector<double> ci95_low, ci95_high;
};

// Correlations beyond this make the pair indistinguishable on the record.
inline constexpr double kMaxIdentifiableCorrelation = 0.999;

// The goodness and model-comparison figures alone, of a fit of `parameters` parameters to
// `samples` samples leaving residual sum of squares `ssr`; no covariance, no errors.
FitStatistics fit_figures(std::size_t samples, std::size_t parameters, double ssr, double r2);

// `jacobian` is n × p (one column per parameter), `residuals` the n residuals at `params`, and
// `r2` the fit's coefficient of determination. Exact fits (SSR = 0) have zero errors.
FitStatistics fit_statistics(const Eigen::MatrixXd& jacobian, std::span<const double> residuals,
                             std::span<const double> params, double r2);

}  // namespace velorim::numerics
