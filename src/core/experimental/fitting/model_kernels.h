/*
 * Gives the models one calling shape, so the model table can hold them as plain function pointers
 * and ModelFunction can call whichever one an id selects. Parameters arrive as a bare pointer with
 * no length and values leave through another; ModelFunction checks the counts before it calls, and
 * code that calls a kernel directly must do the same. The meaning of p[i] is fixed by the i-th
 * label in the model's table row. The signatures are identical even where an argument goes unused,
 * because a function with another signature would not convert to Kernel or Jacobian.
 */
#pragma once
// The catalogue's kernels, f(x; p) for every sample, and the analytic Jacobians, one column per
// parameter, of the models that have one. They are reached through the model table; the geometry
// is read by the full Shen model only.
#include "core/experimental/fitting/model_id.h"

#include <Eigen/Core>

namespace velorim::experimental::kernels {

using Kernel = void (*)(Samples x, const double* p, const ShenGeometry& geometry, double* out);
using Jacobian = void (*)(Samples x, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);

// p holds {a, b}; each polynomial that follows takes one coefficient more, up to {a, b, c, d, e}
// for the quartic. None of the four has a Jacobian, so their table rows carry nullptr.
void k_linear(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_quadratic(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_cubic(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_quartic(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_exp_decay(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_exp_growth(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_double_exp(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_stretched_exp(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_gaussian(Samples x, const double* p, const ShenGeometry& geometry, double* out);
// Each peak's triple stays together, {A1, μ1, σ1, A2, μ2, σ2}, so the second peak starts at p[3].
void k_double_gaussian(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_lognormal(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_lorentzian(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_double_lorentzian(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_pseudo_voigt(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_sinusoidal(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_damped_osc(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_power_law(Samples x, const double* p, const ShenGeometry& geometry, double* out);
// p is {A, k, x0}; the tanh and erf forms that follow append an offset C as p[3].
void k_sigmoid(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_tanh_func(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_erf_func(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_fano(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_hill(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_hyperbola(Samples x, const double* p, const ShenGeometry& geometry, double* out);
void k_thermal_lens(Samples t, const double* p, const ShenGeometry& geometry, double* out);
void k_thermal_lens_offset(Samples t, const double* p, const ShenGeometry& geometry, double* out);
// p has three entries, {I₀, θ, tc}. The values m, M and V come through the geometry and are not
// among the fitted parameters, so the matching Jacobian has three columns as well.
void k_shen_full(Samples t, const double* p, const ShenGeometry& geometry, double* out);

// jac is a view of the caller's matrix, and an Eigen::Ref cannot be resized, so the matrix must
// have its shape before the call. For 100 samples this model needs 100 rows and at least 3
// columns, column 1 being the derivative by τ.
void j_exp_decay(Samples x, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);
void j_exp_growth(Samples x, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);
void j_double_exp(Samples x, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);
void j_stretched_exp(Samples x, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);
void j_gaussian(Samples x, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);
void j_double_gaussian(Samples x, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);
void j_lognormal(Samples x, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);
void j_lorentzian(Samples x, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);
void j_double_lorentzian(Samples x, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);
void j_pseudo_voigt(Samples x, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);
void j_sinusoidal(Samples x, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);
void j_damped_osc(Samples x, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);
void j_power_law(Samples x, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);
void j_fano(Samples x, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);
void j_hill(Samples x, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);
void j_thermal_lens(Samples t, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);
void j_thermal_lens_offset(Samples t, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);
void j_shen_full(Samples t, const double* p, const ShenGeometry& geometry, Eigen::Ref<Eigen::MatrixXd> jac);

}  // namespace velorim::experimental::kernels
