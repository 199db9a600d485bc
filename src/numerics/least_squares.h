#pragma once
// Nonlinear least squares shared by the Levenberg–Marquardt and trust-region reflective solvers:
// the problem is a residual vector r(p) of m entries in n parameters, minimised as ½·Σr².
#include "base/error.h"

#include <Eigen/Core>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace velorim::numerics {

// Fills `residuals` (m entries) at `params` (n entries).
using ResidualFn = std::function<void(std::span<const double> params, std::span<double> residuals)>;
// Fills the m×n Jacobian of the residuals at `params` (column-major, one column per parameter).
using JacobianFn = std::function<void(std::span<const double> params, Eigen::Ref<Eigen::MatrixXd> jacobian)>;

// Both solvers refuse a problem with more parameters than residuals (or none at all) with this
// message, returning success false: such a fit has no unique solution to report.
inline constexpr const char* kMsgMoreParamsThanSamples = "O modelo tem mais parâmetros do que amostras.";

// For fits that report failures by throwing: the same refusal, before any work.
inline void require_samples_for(std::size_t n_params, std::size_t n_samples) {
    if (n_params == 0 || n_samples < n_params) throw Error(kMsgMoreParamsThanSamples);
}

struct LeastSquaresProblem {
    std::size_t n_residuals = 0;
    ResidualFn residuals;
    JacobianFn jacobian;  // optional; forward differences when empty
};

struct LeastSquaresResult {
    std::vector<double> params;
    std::vector<double> residuals;
    double cost = 0.0;        // ½·Σr² at params
    int nfev = 0;             // residual evaluations, counted as each solver defines its budget
    int njev = 0;             // Jacobian evaluations
    int status = 0;           // solver's own termination code
    bool success = false;
    std::string message;      // why the solver stopped
};

}  // namespace velorim::numerics
