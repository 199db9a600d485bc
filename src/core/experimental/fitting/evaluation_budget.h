#pragma once
// How many model evaluations a fit may spend (finite-difference evaluations included), for every
// fit of the program. A fit that reaches its budget fails rather than return a half-way point.
namespace velorim::experimental {

// One model fitted from one start: a catalogue model, or an expression by Levenberg–Marquardt.
inline constexpr int kFitEvaluationBudget = 30000;
// Each start of the thermal-lens multi-start searches, and an expression by the trust-region method.
inline constexpr int kBoundedFitEvaluationBudget = 20000;
// A Raman deconvolution: up to eight peaks fitted together.
inline constexpr int kPeakFitEvaluationBudget = 60000;

}  // namespace velorim::experimental
