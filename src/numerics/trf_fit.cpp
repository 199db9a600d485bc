/*
 * Fits parameters by bounded nonlinear least squares with a trust-region reflective iteration.
 * Each outer pass scales the variables by their distance to the bounds, decomposes the scaled
 * normal matrix (or the Jacobian itself when that is ill-conditioned) and then tries steps of
 * shrinking radius until one lowers the cost. The trust-region solver yields a step in scaled
 * variables, the step selector bends or shortens it to respect the bounds, and the ratio of actual
 * to predicted reduction sets the next radius. The scaling divides by distances to the bounds, so
 * every iterate must lie strictly inside them. Point, residuals, cost, Jacobian and gradient
 * change together, after an accepted step.
 */
#include "numerics/trf_fit.h"

#include "base/cancellation.h"
#include "numerics/column_products.h"
#include "base/error.h"

#include <Eigen/Cholesky>
#include <Eigen/Eigenvalues>
#include <Eigen/QR>
#include <Eigen/SVD>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velorim::numerics {

namespace {

using Vec = Eigen::VectorXd;
using Mat = Eigen::MatrixXd;

constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Relative inward shift applied to a start on or next to a bound; a bound of magnitude below 1
// uses it as an absolute distance.
constexpr double kFeasibleStep = 1e-10;
// Below this ratio of smallest to largest eigenvalue of the scaled normal matrix, the subproblem
// is decomposed from the Jacobian itself instead, where it keeps its digits.
constexpr double kNormalEquationsConditionLimit = 1e-12;
// The radius need not be met exactly: the search for the damping ends within 1 % of it or after
// ten rounds, and the step is then rescaled to the radius.
constexpr int kSubproblemIterations = 10;
constexpr double kSubproblemTolerance = 0.01;

// The two bound messages and the two about the starting point are thrown as Error; the rest travel
// in the result's message next to its status.
const char* const kMsgInfeasible = "O ponto de partida está fora dos limites.";
const char* const kMsgBadBounds = "Cada limite inferior deve ser menor que o limite superior correspondente.";
const char* const kMsgStartNotFinite = "Os resíduos não são finitos no ponto de partida.";
const char* const kMsgStartOverflow = "A soma dos quadrados dos resíduos excede o alcance numérico no ponto de partida.";
const char* const kMsgBudget = "O ajuste não convergiu dentro do limite de avaliações do modelo.";
const char* const kMsgJacobianNotFinite = "O jacobiano do modelo não é finito.";
const char* const kMsgGtol = "Convergiu: gradiente abaixo da tolerância.";
const char* const kMsgFtol = "Convergiu: redução do custo abaixo da tolerância.";
const char* const kMsgXtol = "Convergiu: passo abaixo da tolerância.";
const char* const kMsgCancelled = "O ajuste foi interrompido.";

bool in_bounds(const Vec& x, const Vec& lb, const Vec& ub) {
    for (Eigen::Index i = 0; i < x.size(); ++i) {
        // Written as a negated conjunction so that a NaN counts as out of bounds. Points exactly
        // on a bound count as inside.
        if (!(x[i] >= lb[i] && x[i] <= ub[i])) return false;
    }
    return true;
}

// Distance to the bound the gradient points at (Coleman–Li); dv is its derivative sign.
void coleman_li_scaling(const Vec& x, const Vec& g, const Vec& lb, const Vec& ub, Vec& v, Vec& dv) {
    // A component whose descent direction meets no finite bound keeps v = 1 and dv = 0, so it
    // stays unscaled. With x = 3, upper bound 5 and g = -2, descent raises x, hence v = 2 and dv =
    // -1.
    v.setOnes(x.size());
    dv.setZero(x.size());
    for (Eigen::Index i = 0; i < x.size(); ++i) {
        if (g[i] < 0 && std::isfinite(ub[i])) {
            v[i] = ub[i] - x[i];
            dv[i] = -1;
        }
        if (g[i] > 0 && std::isfinite(lb[i])) {
            v[i] = x[i] - lb[i];
            dv[i] = 1;
        }
    }
}

// Moves components on a bound, or too close to it, into the interior. With rstep 0 they move by
// one representable number; otherwise by rstep times the bound's magnitude, taken as at least 1.
Vec make_strictly_feasible(const Vec& x, const Vec& lb, const Vec& ub, double rstep) {
    Vec out = x;
    for (Eigen::Index i = 0; i < x.size(); ++i) {
        int active = 0;
        if (rstep == 0.0) {
            if (x[i] <= lb[i]) active = -1;
            else if (x[i] >= ub[i]) active = 1;
        } else {
            const double lower_dist = x[i] - lb[i];
            const double upper_dist = ub[i] - x[i];
            if (std::isfinite(lb[i]) && lower_dist <= std::min(upper_dist, rstep * std::max(1.0, std::abs(lb[i])))) {
                active = -1;
            } else if (std::isfinite(ub[i]) && upper_dist <= std::min(lower_dist, rstep * std::max(1.0, std::abs(ub[i])))) {
                active = 1;
            }
        }
        if (active == -1) {
            out[i] = rstep == 0.0 ? std::nextafter(lb[i], ub[i]) : lb[i] + rstep * std::max(1.0, std::abs(lb[i]));
        } else if (active == 1) {
            out[i] = rstep == 0.0 ? std::nextafter(ub[i], lb[i]) : ub[i] - rstep * std::max(1.0, std::abs(ub[i]));
        }
        // In a very narrow interval the shift can overshoot the opposite bound, and the midpoint
        // is used instead. With bounds 0 and 5e-11 and rstep 1e-10, a start at 0 would move to
        // 1e-10, so it becomes 2.5e-11.
        if (out[i] < lb[i] || out[i] > ub[i]) out[i] = 0.5 * (lb[i] + ub[i]);
    }
    return out;
}

// Largest multiple of s that keeps x + t·s inside the bounds, and which components hit them.
double step_size_to_bound(const Vec& x, const Vec& s, const Vec& lb, const Vec& ub, Eigen::VectorXi* hits) {
    Vec steps = Vec::Constant(x.size(), kInf);
    for (Eigen::Index i = 0; i < x.size(); ++i) {
        // From a point inside, one ratio points backwards and the larger one is the forward
        // distance. With x = 1 in [0, 4] and s = -2 the ratios are 0.5 and -1.5, so the bound is
        // met at 0.5. Components that do not move keep infinity.
        if (s[i] != 0.0) steps[i] = std::max((lb[i] - x[i]) / s[i], (ub[i] - x[i]) / s[i]);
    }
    const double min_step = steps.minCoeff();
    if (hits) {
        hits->setZero(x.size());
        for (Eigen::Index i = 0; i < x.size(); ++i) {
            // The exact comparison is sound because min_step is a copy of one of the entries;
            // components that tie are all marked. The sign tells which bound is hit: 1 upper, -1
            // lower.
            if (steps[i] == min_step) (*hits)[i] = s[i] > 0 ? 1 : (s[i] < 0 ? -1 : 0);
        }
    }
    return min_step;
}

// Parameters t1 ≤ t2 where ‖x + t·s‖ equals delta (x inside the region).
std::pair<double, double> intersect_trust_region(const Vec& x, const Vec& s, double delta) {
    const double a = s.squaredNorm();
    const double b = x.dot(s);
    // Rounding can put a point meant to lie on the sphere slightly outside. Capping c at 0 keeps
    // the radicand from going negative.
    const double c = std::min(x.squaredNorm() - delta * delta, 0.0);
    const double d = std::sqrt(b * b - a * c);
    // Adding d with the sign of b avoids cancellation between nearly equal numbers; the other root
    // follows from the product of the roots, c / a.
    const double q = -(b + std::copysign(d, b));
    const double t1 = q / a;
    const double t2 = q != 0.0 ? c / q : 0.0;
    return t1 < t2 ? std::pair{t1, t2} : std::pair{t2, t1};
}

// The model of the cost in scaled variables: q(s) = ½·sᵀA·s + gᵀs.
struct Quadratic {
    // Holds references, so the matrix and gradient must outlive this object and stay unchanged
    // while it is in use.
    const Mat& a;
    const Vec& g;

    double value(const Vec& s) const { return 0.5 * s.dot(a * s) + g.dot(s); }
};

// Minimum of a·t² + b·t + c on [lo, hi], returned as position and value. Both ends are candidates,
// which covers linear and concave cases; the stationary point joins them when strictly inside. For
// a = 1, b = -2 on [0, 3] it is t = 1 with value c - 1.
std::pair<double, double> minimize_quadratic_1d(double a, double b, double lo, double hi, double c) {
    double candidates[3] = {lo, hi, 0.0};
    int count = 2;
    if (a != 0.0) {
        const double extremum = -0.5 * b / a;
        if (lo < extremum && extremum < hi) candidates[count++] = extremum;
    }
    double best_t = candidates[0];
    double best_y = best_t * (a * best_t + b) + c;
    for (int i = 1; i < count; ++i) {
        const double y = candidates[i] * (a * candidates[i] + b) + c;
        if (y < best_y) {
            best_y = y;
            best_t = candidates[i];
        }
    }
    return {best_t, best_y};
}

// Singular values (descending), right singular vectors and s·(Uᵀf) of the augmented system.
struct Subproblem {
    Vec s;
    Mat v;
    Vec suf;
    // Permits the undamped step, which divides by the squared singular values; without it the
    // damping must stay above zero.
    bool full_rank = false;
};

// Finds the damping alpha at which p = -V·(suf / (s² + alpha)) has length delta, and returns both.
// A full-rank problem whose undamped step already fits returns it with alpha 0. The caller passes
// alpha back as the starting guess for the next radius.
std::pair<Vec, double> solve_trust_region(const Subproblem& sp, double delta, double initial_alpha) {
    const Vec s2 = sp.s.array().square();
    // phi is the excess of the step length over delta. It falls as alpha grows, so its sign tells
    // on which side of the root alpha lies.
    auto phi_and_derivative = [&](double alpha) {
        const Vec denom = s2.array() + alpha;
        const double p_norm = (sp.suf.array() / denom.array()).matrix().norm();
        const double phi = p_norm - delta;
        const double phi_prime = -(sp.suf.array().square() / denom.array().cube()).sum() / p_norm;
        return std::pair{phi, phi_prime};
    };
    if (sp.full_rank) {
        Vec p = -sp.v * (sp.suf.array() / s2.array()).matrix();
        if (p.norm() <= delta) return {p, 0.0};
    }
    // Each denominator is at least alpha, so the step is no longer than ‖suf‖ / alpha. With ‖suf‖
    // = 10 and delta = 2, alpha = 5 is certain to be enough.
    double alpha_upper = sp.suf.norm() / delta;
    double alpha_lower = 0.0;
    if (sp.full_rank) {
        const auto [phi, phi_prime] = phi_and_derivative(0.0);
        // phi is convex in alpha, so a Newton step from 0 cannot pass the root and gives a valid
        // lower limit.
        alpha_lower = -phi / phi_prime;
    }
    double alpha = (!sp.full_rank && initial_alpha == 0.0)
                       ? std::max(0.001 * alpha_upper, std::sqrt(alpha_lower * alpha_upper))
                       : initial_alpha;
    for (int it = 0; it < kSubproblemIterations; ++it) {
        if (alpha < alpha_lower || alpha > alpha_upper) {
            // A guess outside the bracket is replaced by the geometric mean of its ends, but by no
            // less than a thousandth of the upper end, which keeps alpha positive while the lower
            // end is still 0.
            alpha = std::max(0.001 * alpha_upper, std::sqrt(alpha_lower * alpha_upper));
        }
        const auto [phi, phi_prime] = phi_and_derivative(alpha);
        if (phi < 0) alpha_upper = alpha;
        const double ratio = phi / phi_prime;
        alpha_lower = std::max(alpha_lower, alpha - ratio);
        // Newton's step on the reciprocal of the length, which is closer to linear in alpha than
        // the length itself; phi + delta is the current length.
        alpha -= (phi + delta) * ratio / delta;
        if (std::abs(phi) < kSubproblemTolerance * delta) break;
    }
    Vec p = -sp.v * (sp.suf.array() / (s2.array() + alpha)).matrix();
    const double norm = p.norm();
    // Puts the step exactly on the radius, since the search stops at an approximate alpha.
    if (norm > 0) p *= delta / norm;
    return {p, alpha};
}

// The same step in original and in scaled variables, related by step = d·step_h. The predicted
// reduction is the negated model value, positive when the model expects the cost to fall.
struct Step {
    Vec step;
    Vec step_h;
    double predicted_reduction;
};

// Takes the trust-region step as it is when it stays within the bounds. Otherwise compares three
// candidates by model value: that step cut short at the bound, its reflection off the bound, and
// scaled steepest descent.
Step select_step(const Vec& x, const Quadratic& q, const Vec& g_h, Vec p, Vec p_h, const Vec& d, double delta,
                 const Vec& lb, const Vec& ub, double theta) {
    if (in_bounds(x + p, lb, ub)) {
        const double value = q.value(p_h);
        return {std::move(p), std::move(p_h), -value};
    }
    Eigen::VectorXi hits;
    const double p_stride = step_size_to_bound(x, p, lb, ub, &hits);
    Vec r_h = p_h;
    for (Eigen::Index i = 0; i < r_h.size(); ++i) {
        // Reflection flips the components that hit a bound. The scaling d is positive, so flipping
        // in scaled variables flips the original ones too.
        if (hits[i] != 0) r_h[i] = -r_h[i];
    }
    Vec r = d.cwiseProduct(r_h);
    // From here p ends exactly on the bound. The reflected path is measured from that point, so
    // the shortening by theta has to wait until the reflection is done.
    p *= p_stride;
    p_h *= p_stride;
    const Vec x_on_bound = x + p;
    const double to_tr = intersect_trust_region(p_h, r_h, delta).second;
    const double to_bound = step_size_to_bound(x_on_bound, r, lb, ub, nullptr);
    double r_stride = std::min(to_bound, to_tr);
    double r_stride_l = 0.0;
    // An upper end below the lower one marks an empty range: with no room to reflect, r_value
    // stays infinite and this candidate cannot win.
    double r_stride_u = -1.0;
    if (r_stride > 0) {
        // The range for the reflected stretch leaves out both ends, so the result stays off the
        // bound it bounced from and short of the next one it would meet.
        r_stride_l = (1 - theta) * p_stride / r_stride;
        r_stride_u = r_stride == to_bound ? theta * to_bound : to_tr;
    }
    double r_value = kInf;
    if (r_stride_l <= r_stride_u) {
        const Vec ar = q.a * r_h;
        // Coefficients of the model along p_h + t·r_h; c is the model value at the bound, so the
        // result compares directly with the other candidates.
        const double a = 0.5 * r_h.dot(ar);
        const double b = q.g.dot(r_h) + p_h.dot(ar);
        const double c = q.value(p_h);
        std::tie(r_stride, r_value) = minimize_quadratic_1d(a, b, r_stride_l, r_stride_u, c);
        r_h = r_h * r_stride + p_h;
        r = d.cwiseProduct(r_h);
    }
    p *= theta;
    p_h *= theta;
    const double p_value = q.value(p_h);
    Vec ag_h = -g_h;
    Vec ag = d.cwiseProduct(ag_h);
    const double ag_to_tr = delta / ag_h.norm();
    const double ag_to_bound = step_size_to_bound(x, ag, lb, ub, nullptr);
    double ag_stride = ag_to_bound < ag_to_tr ? theta * ag_to_bound : ag_to_tr;
    const double a = 0.5 * ag_h.dot(q.a * ag_h);
    const double b = q.g.dot(ag_h);
    double ag_value = 0.0;
    std::tie(ag_stride, ag_value) = minimize_quadratic_1d(a, b, 0.0, ag_stride, 0.0);
    ag_h *= ag_stride;
    ag *= ag_stride;
    // The winner must be strictly lower than both others, so a tie falls through to steepest
    // descent.
    if (p_value < r_value && p_value < ag_value) return {std::move(p), std::move(p_h), -p_value};
    if (r_value < p_value && r_value < ag_value) return {std::move(r), std::move(r_h), -r_value};
    return {std::move(ag), std::move(ag_h), -ag_value};
}

// Trust-region radius update; returns the ratio of actual to predicted reduction.
double update_radius(double& delta, double actual, double predicted, double step_norm, bool bound_hit) {
    double ratio = 0.0;
    if (predicted > 0) ratio = actual / predicted;
    else if (predicted == 0 && actual == 0) ratio = 1.0;
    // A poor prediction shrinks the radius from the length actually stepped, not from the old
    // radius. With predicted 2, actual 0.4 and step length 1, the ratio is 0.2 and delta becomes
    // 0.25. Growth needs a good ratio and a step that reached the radius.
    if (ratio < 0.25) delta = 0.25 * step_norm;
    else if (ratio > 0.75 && bound_hit) delta *= 2.0;
    return ratio;
}

int check_termination(double df, double f, double dx_norm, double x_norm, double ratio, double ftol, double xtol) {
    // The ratio test stops a tiny or negative reduction from a badly predicted step from passing
    // as convergence. The step-length test has no such condition and can also end the fit on a
    // rejected step.
    const bool ftol_ok = df < ftol * f && ratio > 0.25;
    const bool xtol_ok = dx_norm < xtol * (xtol + x_norm);
    if (ftol_ok && xtol_ok) return 4;
    if (ftol_ok) return 2;
    if (xtol_ok) return 3;
    return -1;
}

bool all_finite(const Vec& v) {
    for (Eigen::Index i = 0; i < v.size(); ++i) {
        if (!std::isfinite(v[i])) return false;
    }
    return true;
}

// JᵀJ and Jᵀf from one pass over the rows: the products of the columns of [J f].
void normal_and_gradient(const Mat& jac, const Vec& f, Mat& normal, Vec& g) {
    const Eigen::Index n = jac.cols();
    std::vector<const double*> columns;
    for (Eigen::Index j = 0; j < n; ++j) columns.push_back(jac.col(j).data());
    // Appending f as the last column puts Jᵀf in the last column of the products. For two
    // parameters the products are 3×3: the leading 2×2 block is JᵀJ and the top two entries of
    // column 2 are the gradient.
    columns.push_back(f.data());
    Mat products;
    column_products(columns.data(), static_cast<int>(n + 1), jac.rows(), products);
    normal = products.topLeftCorner(n, n);
    g = products.col(n).head(n);
}

// Binds the problem and bounds to the evaluations of residuals and Jacobian. It keeps references,
// so all three must outlive it, and its scratch vector is overwritten by each difference column.
class Solver {
public:
    Solver(const LeastSquaresProblem& problem, const Vec& lb, const Vec& ub)
        : problem_(problem), lb_(lb), ub_(ub), m_(problem.n_residuals) {}

    void residuals(const Vec& x, Vec& out) const {
        out.resize(static_cast<Eigen::Index>(m_));
        problem_.residuals(std::span<const double>(x.data(), static_cast<std::size_t>(x.size())),
                           std::span<double>(out.data(), m_));
    }

    // Forward differences as scipy's '2-point' scheme, stepping away from a bound it would cross.
    void jacobian(const Vec& x, const Vec& f, Mat& jac) {
        const Eigen::Index n = x.size();
        jac.resize(static_cast<Eigen::Index>(m_), n);
        // A Jacobian supplied by the problem fills the matrix already sized to residuals by
        // parameters; bounds and f play no part then.
        if (problem_.jacobian) {
            problem_.jacobian(std::span<const double>(x.data(), static_cast<std::size_t>(n)), jac);
            return;
        }
        Vec shifted = x;
        for (Eigen::Index j = 0; j < n; ++j) {
            // The step follows the sign and size of the parameter: about 1.5e-8 up to magnitude 1,
            // about 3e-6 at 200.
            double h = std::sqrt(kEps) * (x[j] >= 0 ? 1.0 : -1.0) * std::max(1.0, std::abs(x[j]));
            const double lower_dist = x[j] - lb_[j];
            const double upper_dist = ub_[j] - x[j];
            const double trial = x[j] + h;
            const bool violated = trial < lb_[j] || trial > ub_[j];
            const bool fitting = std::abs(h) <= std::max(lower_dist, upper_dist);
            // A step that would cross a bound is turned round if the other side has room for it.
            // If neither side has, it goes right up to the farther bound.
            if (violated && fitting) h = -h;
            else if (!fitting) h = upper_dist >= lower_dist ? upper_dist : -lower_dist;
            shifted[j] = x[j] + h;
            // The difference is recomputed from the stored values because x + h is rounded;
            // dividing by h would add that error to the slope.
            const double dx = shifted[j] - x[j];
            residuals(shifted, work_);
            jac.col(j) = (work_ - f) / dx;
            shifted[j] = x[j];
        }
    }

private:
    const LeastSquaresProblem& problem_;
    const Vec& lb_;
    const Vec& ub_;
    std::size_t m_;
    Vec work_;
};

}  // namespace

// Wrong-sized or unordered bounds and an infeasible or non-finite start throw Error. Later
// failures come back as a result with status 0 that carries the last accepted point.
LeastSquaresResult trf_fit(const LeastSquaresProblem& problem, std::span<const double> p0, const TrfOptions& options) {
    const auto n = static_cast<Eigen::Index>(p0.size());
    const std::size_t m = problem.n_residuals;
    if ((!options.lower.empty() && options.lower.size() != p0.size()) ||
        (!options.upper.empty() && options.upper.size() != p0.size())) {
        throw Error(kMsgBadBounds);
    }
    Vec lb = Vec::Constant(n, -kInf);
    Vec ub = Vec::Constant(n, kInf);
    if (!options.lower.empty()) lb = Eigen::Map<const Vec>(options.lower.data(), n);
    if (!options.upper.empty()) ub = Eigen::Map<const Vec>(options.upper.data(), n);
    for (Eigen::Index i = 0; i < n; ++i) {
        // The negation also rejects NaN bounds, and equal ones are refused because no point would
        // lie strictly between them.
        if (!(lb[i] < ub[i])) throw Error(kMsgBadBounds);
    }
    if (n == 0 || m < static_cast<std::size_t>(n)) {
        LeastSquaresResult refused;
        refused.params.assign(p0.begin(), p0.end());
        refused.message = kMsgMoreParamsThanSamples;
        return refused;
    }
    Vec x = Eigen::Map<const Vec>(p0.data(), n);
    if (!in_bounds(x, lb, ub)) throw Error(kMsgInfeasible);
    // A start on a bound is allowed but must move inside first: its scaling could otherwise be 0,
    // and the initial radius divides by the root of it.
    x = make_strictly_feasible(x, lb, ub, kFeasibleStep);

    Solver solver(problem, lb, ub);
    Vec f;
    solver.residuals(x, f);
    if (!all_finite(f)) throw Error(kMsgStartNotFinite);
    // Finite residuals can still overflow when squared: a single 1e200 gives infinity.
    if (!std::isfinite(f.squaredNorm())) throw Error(kMsgStartOverflow);
    const int max_nfev = options.max_evaluations > 0 ? options.max_evaluations : 100 * static_cast<int>(n);
    // Counts the start and each trial step; the evaluations spent on forward differences are not
    // included.
    int nfev = 1;
    int njev = 1;
    Mat jac;
    solver.jacobian(x, f, jac);
    LeastSquaresResult result;
    // Captures by reference, so it reports the point, residuals and counters as they stand at the
    // call. Any positive status counts as success.
    auto finish = [&](int status, const char* message) {
        result.params.assign(x.data(), x.data() + n);
        result.residuals.assign(f.data(), f.data() + f.size());
        result.cost = 0.5 * f.squaredNorm();
        result.nfev = nfev;
        result.njev = njev;
        result.status = status;
        result.success = status > 0;
        result.message = message;
        return result;
    };
    double cost = 0.5 * f.squaredNorm();
    Vec g;
    Mat normal;
    normal_and_gradient(jac, f, normal, g);
    // A Jacobian entry that is not finite shows in JᵀJ.
    if (!normal.allFinite()) return finish(0, kMsgJacobianNotFinite);

    Vec v, dv;
    coleman_li_scaling(x, g, lb, ub, v, dv);
    // The initial radius is the length of the start in scaled variables; a start at the origin
    // would give 0 and allow no step, hence the fallback to 1.
    double delta = (x.array() / v.array().sqrt()).matrix().norm();
    if (delta == 0) delta = 1.0;
    double alpha = 0.0;
    int status = -1;
    Vec f_new, x_new;
    Mat a(n, n);
    Subproblem sp;

    while (true) {
        coleman_li_scaling(x, g, lb, ub, v, dv);
        // Weighting by v lets a parameter pressed against its bound count as converged even though
        // its plain gradient stays large.
        const double g_norm = g.cwiseProduct(v).cwiseAbs().maxCoeff();
        if (g_norm < options.gtol) status = 1;
        // The status may come from the inner loop of the previous pass; the gradient test above
        // can still replace it with 1 at the new point.
        if (status != -1 || nfev == max_nfev) break;
        if (cancellation_requested()) return finish(0, kMsgCancelled);

        const Vec d = v.array().sqrt();
        const Vec diag_h = g.cwiseProduct(dv);
        const Vec g_h = d.cwiseProduct(g);
        a = d.asDiagonal() * normal * d.asDiagonal();
        // dv has the sign of g, so these terms are never negative and the square roots taken for
        // the augmented rows are real.
        a.diagonal() += diag_h;

        Eigen::SelfAdjointEigenSolver<Mat> eig(a);
        const Vec& lambda = eig.eigenvalues();
        // Eigenvalues come in ascending order, so the first is the smallest. They are squares of
        // singular values, so the limit of 1e-12 corresponds to a singular value ratio of 1e-6.
        const bool well_conditioned = eig.info() == Eigen::Success && lambda[0] > kNormalEquationsConditionLimit * lambda[n - 1];
        if (well_conditioned) {
            sp.s = lambda.reverse().cwiseMax(0.0).cwiseSqrt();
            sp.v = eig.eigenvectors().rowwise().reverse();
            // Vᵀ·g_h equals s·(Uᵀf), so the left singular vectors are not needed here.
            sp.suf = sp.v.transpose() * g_h;
        } else {
            // Stacking J·D over the roots of diag_h gives a matrix whose normal matrix is a. The
            // residuals are padded with zeros, as the extra rows add nothing to the gradient.
            Mat augmented(static_cast<Eigen::Index>(m) + n, n);
            augmented.topRows(static_cast<Eigen::Index>(m)) = jac * d.asDiagonal();
            augmented.bottomRows(n) = diag_h.cwiseSqrt().asDiagonal();
            Vec f_aug = Vec::Zero(static_cast<Eigen::Index>(m) + n);
            f_aug.head(static_cast<Eigen::Index>(m)) = f;
            Eigen::HouseholderQR<Mat> qr(augmented);
            const Vec qtf = (qr.householderQ().adjoint() * f_aug).head(n);
            const Mat r = qr.matrixQR().topRows(n).triangularView<Eigen::Upper>();
            // The small triangular factor has the same singular values and right vectors as the
            // tall augmented matrix, so the SVD runs on n×n.
            Eigen::JacobiSVD<Mat> svd(r, Eigen::ComputeFullU | Eigen::ComputeFullV);
            sp.s = svd.singularValues();
            sp.v = svd.matrixV();
            sp.suf = sp.s.cwiseProduct(svd.matrixU().transpose() * qtf);
        }
        sp.full_rank = m >= static_cast<std::size_t>(n) && sp.s[n - 1] > kEps * static_cast<double>(m) * sp.s[0];

        const Quadratic q{a, g_h};
        // Fraction of the way to a bound that a step may use. It nears 1 as the gradient vanishes:
        // 0.999 for a g_norm of 0.001, but 0.995 for 2.
        const double theta = std::max(0.995, 1 - g_norm);
        double actual_reduction = -1;
        double cost_new = cost;
        // A rejected step changes only the radius and alpha, so the decomposition above serves
        // every retry.
        while (actual_reduction <= 0 && nfev < max_nfev) {
            auto [p_h, new_alpha] = solve_trust_region(sp, delta, alpha);
            alpha = new_alpha;
            Vec p = d.cwiseProduct(p_h);
            Step step = select_step(x, q, g_h, std::move(p), std::move(p_h), d, delta, lb, ub, theta);
            // Rounding in the sum can land on a bound or just past it; this puts the point back
            // strictly inside.
            x_new = make_strictly_feasible(x + step.step, lb, ub, 0.0);
            solver.residuals(x_new, f_new);
            ++nfev;
            const double step_h_norm = step.step_h.norm();
            cost_new = 0.5 * f_new.squaredNorm();
            if (!std::isfinite(cost_new)) {
                // An overflowing or undefined cost gives no usable ratio, so the radius is cut to
                // a quarter of the step and the trial repeats, still counted against the
                // evaluation limit.
                delta = 0.25 * step_h_norm;
                continue;
            }
            actual_reduction = cost - cost_new;
            const double old_delta = delta;
            double new_delta = delta;
            const double ratio = update_radius(new_delta, actual_reduction, step.predicted_reduction, step_h_norm,
                                               step_h_norm > 0.95 * old_delta);
            const double step_norm = step.step.norm();
            status = check_termination(actual_reduction, cost, step_norm, x.norm(), ratio, options.ftol, options.xtol);
            if (status != -1) break;
            // Keeps alpha a good guess for the new radius, as a shorter step needs more damping: a
            // radius cut to a quarter multiplies alpha by four.
            alpha *= old_delta / new_delta;
            delta = new_delta;
        }
        // Without a reduction x and f stay at the last accepted point, also when the loop ended on
        // a tolerance or on the evaluation limit.
        if (actual_reduction > 0) {
            x.swap(x_new);
            f.swap(f_new);
            cost = cost_new;
            solver.jacobian(x, f, jac);
            ++njev;
            normal_and_gradient(jac, f, normal, g);
            if (!normal.allFinite()) return finish(0, kMsgJacobianNotFinite);
        }
    }
    switch (status) {
        case 1: return finish(1, kMsgGtol);
        case 2: return finish(2, kMsgFtol);
        case 3: return finish(3, kMsgXtol);
        case 4: return finish(4, kMsgFtol);
        // Status is still -1 here, which means the evaluations ran out before a tolerance was met.
        default: return finish(0, kMsgBudget);
    }
}

}  // namespace velorim::numerics
