#pragma once
// Unbounded Levenberg–Marquardt through MINPACK (cminpack): lmder's iteration, with the Jacobian
// from forward differences (the one lmdif forms), central differences or the problem itself.
#include "numerics/least_squares.h"

namespace velorim::numerics {

enum class LmJacobian {
    forward_difference,  // as MINPACK's lmdif; each Jacobian costs n evaluations of the budget
    central_difference,  // 2n evaluations per Jacobian, about five more correct digits
    analytic,            // the problem's jacobian callback, charged n evaluations like lmdif's
};

struct LmOptions {
    int max_evaluations = 0;  // residual evaluations, Jacobian differences included; 0: 200·(n+1)
    double ftol = 1.49012e-8;
    double xtol = 1.49012e-8;
    double gtol = 0.0;
    double step_bound_factor = 100.0;
    LmJacobian jacobian = LmJacobian::forward_difference;
    // Difference steps are relative to max(|p|, step_floor). 0 keeps MINPACK's rule, relative to
    // |p| alone, under which a parameter resting on a rounding residue of 0 (1e-16) gets a step
    // of 1e-24 and never moves; a fit in units of order one passes 1.
    double step_floor = 0.0;
    // MINPACK's codes 6–8 (no further improvement possible at machine precision) count as
    // convergence; meant for tolerances near machine precision.
    bool machine_precision_is_convergence = false;
};

// Never throws for a bad problem: success is false and message says why (budget exhausted, more
// parameters than residuals, residuals that are not finite, ...).
LeastSquaresResult lm_fit(const LeastSquaresProblem& problem, std::span<const double> p0,
                          const LmOptions& options = {});

// Options that reach reference-quality parameters (NIST StRD to about 7 digits): central
// differences, tolerances at machine precision and a small first step bound.
LmOptions lm_precise_options(int max_evaluations);

}  // namespace velorim::numerics
