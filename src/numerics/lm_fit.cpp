#include "numerics/lm_fit.h"

#include "base/cancellation.h"
#include "numerics/column_products.h"
#include "base/cpu_features.h"

#include <Eigen/Core>
#include <cminpack.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace velorim::numerics {

namespace {

constexpr double kForwardStep = 1.4901161193847656e-08;  // square root of machine epsilon
constexpr double kCentralStep = 6.0554544523933395e-06;  // cube root of machine epsilon
// Sums of squares outside this range are recomputed with a scaled norm.
constexpr double kSafeSquaresLow = 1e-280;
constexpr double kSafeSquaresHigh = 1e280;
// The Cholesky route to R is taken only while every pivot keeps this share of its column's
// squared norm: then R is as accurate as Householder's to about ten digits, which is all the
// iteration needs. Nearly dependent columns go the Householder way.
constexpr double kGramPivotShare = 1e-6;

const char* const kMsgBudget = "O ajuste não convergiu dentro do limite de avaliações do modelo.";
const char* const kMsgNonFinite = "O modelo produziu valores não finitos.";
const char* const kMsgTolerance = "O ajuste parou sem poder melhorar a solução.";
const char* const kMsgConverged = "Convergiu.";
const char* const kMsgCancelled = "O ajuste foi interrompido.";

using Vec = Eigen::VectorXd;
using Mat = Eigen::MatrixXd;

// MINPACK's iteration sees the Jacobian only through its QR factorisation and the residuals only
// through Qᵀr and ‖r‖. So lmder is handed an equivalent problem of n + 1 residuals: at every point
// where it asks for the Jacobian, r becomes (Qᵀr restricted to the first n rows, the norm of the
// rest) and J becomes R. The iterates are those of the full problem, while MINPACK's own work
// (norms, pivoted QR) no longer scales with the number of samples.
struct LmContext {
    const LeastSquaresProblem* problem = nullptr;
    LmJacobian jacobian_kind = LmJacobian::forward_difference;
    double step_floor = 0.0;
    int n = 0;
    int m = 0;
    int budget = 0;
    int evaluations = 0;
    bool non_finite = false;
    bool budget_exhausted = false;
    bool cancelled = false;
    bool gram_refused = false;
    Vec residuals;        // full residuals at `residuals_at`
    Vec residuals_at;
    Vec shifted;
    Vec plus;
    Vec minus;
    Mat jac;   // [J r]: the Jacobian with the residuals as a last column
    Mat gram;  // [J r]ᵀ[J r]
};

// v − v is 0 for finite v and not-a-number otherwise; summed, it stays a vectorised pass.
bool all_finite(const double* values, Eigen::Index count) {
    const auto v = Eigen::Map<const Vec>(values, count).array();
    return !std::isnan((v - v).sum());
}

// The two sample-length loops of the reduction, with AVX2 where the processor has it: they are
// most of the iteration's own cost once the model is cheap.
#if defined(__x86_64__)
__attribute__((target("avx2,fma"))) double dot_avx2(const double* a, const double* b, Eigen::Index count) {
    __m256d s0 = _mm256_setzero_pd();
    __m256d s1 = _mm256_setzero_pd();
    Eigen::Index i = 0;
    for (; i + 8 <= count; i += 8) {
        s0 = _mm256_fmadd_pd(_mm256_loadu_pd(a + i), _mm256_loadu_pd(b + i), s0);
        s1 = _mm256_fmadd_pd(_mm256_loadu_pd(a + i + 4), _mm256_loadu_pd(b + i + 4), s1);
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, _mm256_add_pd(s0, s1));
    double sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    for (; i < count; ++i) sum += a[i] * b[i];
    return sum;
}

__attribute__((target("avx2,fma"))) void subtract_scaled_avx2(double scale, const double* x, double* y,
                                                              Eigen::Index count) {
    const __m256d k = _mm256_set1_pd(scale);
    Eigen::Index i = 0;
    for (; i + 4 <= count; i += 4) {
        _mm256_storeu_pd(y + i, _mm256_fnmadd_pd(k, _mm256_loadu_pd(x + i), _mm256_loadu_pd(y + i)));
    }
    for (; i < count; ++i) y[i] -= scale * x[i];
}

// One Householder reflection, I − scale·v·vᵀ, applied to C columns `stride` apart: all C products
// with v in one pass over the samples, then all C updates in a second.
template <int C>
__attribute__((target("avx2,fma"))) void reflect_avx2(const double* v, double scale, double* y, Eigen::Index stride,
                                                       Eigen::Index len) {
    __m256d acc[C];
    for (auto& a : acc) a = _mm256_setzero_pd();
    Eigen::Index i = 0;
    for (; i + 4 <= len; i += 4) {
        const __m256d vv = _mm256_loadu_pd(v + i);
        for (int c = 0; c < C; ++c) acc[c] = _mm256_fmadd_pd(vv, _mm256_loadu_pd(y + c * stride + i), acc[c]);
    }
    const Eigen::Index body = i;
    double factor[C];
    for (int c = 0; c < C; ++c) {
        alignas(32) double lanes[4];
        _mm256_store_pd(lanes, acc[c]);
        double sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
        for (Eigen::Index q = body; q < len; ++q) sum += v[q] * y[c * stride + q];
        factor[c] = scale * sum;
    }
    for (i = 0; i + 4 <= len; i += 4) {
        const __m256d vv = _mm256_loadu_pd(v + i);
        for (int c = 0; c < C; ++c) {
            double* yc = y + c * stride + i;
            _mm256_storeu_pd(yc, _mm256_fnmadd_pd(_mm256_set1_pd(factor[c]), vv, _mm256_loadu_pd(yc)));
        }
    }
    for (int c = 0; c < C; ++c) {
        for (Eigen::Index q = body; q < len; ++q) y[c * stride + q] -= factor[c] * v[q];
    }
}

#endif

double dot(const double* a, const double* b, Eigen::Index count) {
#if defined(__x86_64__)
    if (has_avx2_fma()) return dot_avx2(a, b, count);
#endif
    return Eigen::Map<const Vec>(a, count).dot(Eigen::Map<const Vec>(b, count));
}

// y −= scale·x
void subtract_scaled(double scale, const double* x, double* y, Eigen::Index count) {
#if defined(__x86_64__)
    if (has_avx2_fma()) {
        subtract_scaled_avx2(scale, x, y, count);
        return;
    }
#endif
    Eigen::Map<Vec>(y, count) -= scale * Eigen::Map<const Vec>(x, count);
}

// y_c −= scale·(v·y_c)·v for the `count` columns y_c = y + c·stride.
void reflect(const double* v, double scale, double* y, Eigen::Index stride, int count, Eigen::Index len) {
#if defined(__x86_64__)
    if (has_avx2_fma()) {
        switch (count) {
            case 1: reflect_avx2<1>(v, scale, y, stride, len); return;
            case 2: reflect_avx2<2>(v, scale, y, stride, len); return;
            case 3: reflect_avx2<3>(v, scale, y, stride, len); return;
            case 4: reflect_avx2<4>(v, scale, y, stride, len); return;
            case 5: reflect_avx2<5>(v, scale, y, stride, len); return;
            case 6: reflect_avx2<6>(v, scale, y, stride, len); return;
            case 7: reflect_avx2<7>(v, scale, y, stride, len); return;
            default: break;
        }
    }
#endif
    for (int c = 0; c < count; ++c) {
        double* yc = y + c * stride;
        subtract_scaled(scale * dot(v, yc, len), v, yc, len);
    }
}

// ‖v‖ without spurious overflow or underflow; not-a-number when v holds one.
double norm_of(const Eigen::Ref<const Vec>& v) {
    const double squares = dot(v.data(), v.data(), v.size());
    if (std::isnan(squares)) return squares;
    if (squares > kSafeSquaresLow && squares < kSafeSquaresHigh) return std::sqrt(squares);
    return v.blueNorm();
}

// Householder reflections applied to the m×(n+1) matrix [J r]: J becomes R in its top n rows and
// r becomes Qᵀr; returns the norm of Qᵀr's rows from n on. Written for tall narrow matrices: one
// pass over the samples per reflection and column. A value that is not finite anywhere in [J r]
// shows in a column norm or in the triangle, so `finite` replaces a separate pass over J.
double reduce_to_triangle(Mat& a, int n, bool& finite) {
    const Eigen::Index m = a.rows();
    finite = true;
    for (Eigen::Index k = 0; k < n; ++k) {
        auto x = a.col(k).tail(m - k);
        const double norm = norm_of(x);
        if (!std::isfinite(norm)) {
            finite = false;
            return norm;
        }
        if (norm == 0.0) continue;
        // On the unit column, as MINPACK's qrfac: the reflection's scale cannot underflow however
        // small the column (exact Jacobians give columns of 1e-160 where differences give zeros).
        if (norm > kSafeSquaresLow && norm < kSafeSquaresHigh) {
            x *= 1.0 / norm;
        } else {
            x /= norm;
        }
        const double alpha = x[0];
        const double beta = alpha > 0 ? -1.0 : 1.0;
        x[0] = alpha - beta;  // x now holds v, the reflection's direction
        const double two_over_vv = 1.0 / (beta * (beta - alpha));
        reflect(x.data(), two_over_vv, a.col(k + 1).tail(m - k).data(), m, static_cast<int>(n - k), m - k);
        x[0] = beta * norm;
    }
    const double rest = norm_of(a.col(n).tail(m - n));
    finite = std::isfinite(rest) && a.topRows(n).allFinite();
    return rest;
}

// The same reduction from the Cholesky factor of [J r]ᵀ[J r], which is the R of [J r] (signs
// aside): one pass over the samples instead of one per reflection. Leaves R and Qᵀr in the top
// rows of `a` and returns false, changing nothing else, when a pivot shows too much cancellation
// (or a value that is not finite), so the caller falls back to the reflections.
bool reduce_by_gram(Mat& a, Mat& gram, int n, double& rest) {
    const Eigen::Index k = n + 1;
    std::vector<const double*> columns;
    for (Eigen::Index j = 0; j < k; ++j) columns.push_back(a.col(j).data());
    column_products(columns.data(), static_cast<int>(k), a.rows(), gram);
    if (!gram.allFinite()) return false;
    // In place, lower triangle: gram(i, j) becomes L(i, j) with L·Lᵀ = gram.
    for (Eigen::Index j = 0; j < k; ++j) {
        double pivot = gram(j, j);
        for (Eigen::Index p = 0; p < j; ++p) pivot -= gram(j, p) * gram(j, p);
        if (j == n) {
            // The last pivot is ‖r‖² minus its projection; MINPACK never reads it back.
            gram(j, j) = std::sqrt(std::max(pivot, 0.0));
            break;
        }
        if (!(pivot > kGramPivotShare * gram(j, j))) return false;
        const double root = std::sqrt(pivot);
        gram(j, j) = root;
        for (Eigen::Index i = j + 1; i < k; ++i) {
            double v = gram(i, j);
            for (Eigen::Index p = 0; p < j; ++p) v -= gram(i, p) * gram(j, p);
            gram(i, j) = v / root;
        }
    }
    a.topRows(n) = gram.transpose().topRows(n);
    rest = gram(n, n);
    return true;
}

// Returns false when the budget is spent.
bool evaluate(LmContext& ctx, const double* x, Vec& out) {
    if (cancellation_requested()) {
        ctx.cancelled = true;
        return false;
    }
    if (ctx.evaluations >= ctx.budget) {
        ctx.budget_exhausted = true;
        return false;
    }
    ++ctx.evaluations;
    ctx.problem->residuals(std::span<const double>(x, static_cast<std::size_t>(ctx.n)),
                           std::span<double>(out.data(), static_cast<std::size_t>(ctx.m)));
    return true;
}

// The difference quotients MINPACK's lmdif forms: one evaluation per parameter.
bool forward_jacobian(LmContext& ctx, const double* x) {
    ctx.shifted = Eigen::Map<const Vec>(x, ctx.n);
    for (int j = 0; j < ctx.n; ++j) {
        double h = kForwardStep * std::max(std::abs(x[j]), ctx.step_floor);
        if (h == 0.0) h = kForwardStep;
        ctx.shifted[j] = x[j] + h;
        if (!evaluate(ctx, ctx.shifted.data(), ctx.plus)) return false;
        if (ctx.step_floor > 0.0) h = ctx.shifted[j] - x[j];
        ctx.shifted[j] = x[j];
        if (!all_finite(ctx.plus.data(), ctx.m)) {
            ctx.non_finite = true;
            return false;
        }
        ctx.jac.col(j) = (ctx.plus - ctx.residuals) / h;
    }
    return true;
}

bool central_jacobian(LmContext& ctx, const double* x) {
    ctx.shifted = Eigen::Map<const Vec>(x, ctx.n);
    for (int j = 0; j < ctx.n; ++j) {
        const double h = kCentralStep * std::max(x[j] != 0.0 ? std::abs(x[j]) : 1.0, ctx.step_floor);
        ctx.shifted[j] = x[j] + h;
        if (!evaluate(ctx, ctx.shifted.data(), ctx.plus)) return false;
        const double up = ctx.shifted[j];
        ctx.shifted[j] = x[j] - h;
        if (!evaluate(ctx, ctx.shifted.data(), ctx.minus)) return false;
        const double width = up - ctx.shifted[j];
        ctx.shifted[j] = x[j];
        ctx.jac.col(j) = (ctx.plus - ctx.minus) / width;
    }
    return true;
}

// An analytic Jacobian is charged the n evaluations a forward-difference one costs, so that the
// budget stops a fit at the same point whichever way its Jacobian is formed.
bool analytic_jacobian(LmContext& ctx, const double* x) {
    if (ctx.evaluations + ctx.n > ctx.budget) {
        ctx.budget_exhausted = true;
        return false;
    }
    ctx.evaluations += ctx.n;
    ctx.problem->jacobian(std::span<const double>(x, static_cast<std::size_t>(ctx.n)), ctx.jac.leftCols(ctx.n));
    return true;
}

bool full_jacobian(LmContext& ctx, const double* x) {
    switch (ctx.jacobian_kind) {
        case LmJacobian::analytic: return analytic_jacobian(ctx, x);
        case LmJacobian::central_difference: return central_jacobian(ctx, x);
        case LmJacobian::forward_difference: break;
    }
    return forward_jacobian(ctx, x);
}

int lmder_callback(void* p, int /*m_reduced*/, int n, const double* x, double* fvec, double* fjac, int ldfjac,
                   int iflag) {
    auto& ctx = *static_cast<LmContext*>(p);
    const auto count = static_cast<Eigen::Index>(n) + 1;
    if (iflag == 1) {
        if (!evaluate(ctx, x, ctx.residuals)) return -1;
        ctx.residuals_at = Eigen::Map<const Vec>(x, n);
        const double norm = norm_of(ctx.residuals);
        // A trial step that leaves the finite range is rejected by MINPACK itself; a start that
        // does cannot be repaired.
        if (ctx.evaluations == 1 && !std::isfinite(norm)) {
            ctx.non_finite = true;
            return -1;
        }
        Eigen::Map<Vec>(fvec, count).setZero();
        fvec[0] = norm;
        return 0;
    }
    if (iflag != 2) return 0;
    // MINPACK asks for the Jacobian only where it last evaluated the residuals.
    if (ctx.residuals_at != Eigen::Map<const Vec>(x, n)) {
        if (!evaluate(ctx, x, ctx.residuals)) return -1;
        ctx.residuals_at = Eigen::Map<const Vec>(x, n);
    }
    if (!full_jacobian(ctx, x)) return -1;
    ctx.jac.col(n) = ctx.residuals;
    bool finite = true;
    double rest = 0.0;
    // A fit whose columns once came too close keeps to the reflections: it would mostly pay for
    // both routes otherwise.
    if (ctx.gram_refused || !reduce_by_gram(ctx.jac, ctx.gram, n, rest)) {
        ctx.gram_refused = true;
        rest = reduce_to_triangle(ctx.jac, n, finite);
    }
    if (!finite) {
        ctx.non_finite = true;
        return -1;
    }
    Eigen::Map<Vec> reduced(fvec, count);
    reduced.head(n) = ctx.jac.col(n).head(n);
    reduced[n] = rest;
    Eigen::Map<Mat, 0, Eigen::OuterStride<>> reduced_jac(fjac, count, n, Eigen::OuterStride<>(ldfjac));
    reduced_jac.setZero();
    reduced_jac.topRows(n) = ctx.jac.topLeftCorner(n, n).triangularView<Eigen::Upper>();
    return 0;
}

}  // namespace

LmOptions lm_precise_options(int max_evaluations) {
    LmOptions options;
    options.max_evaluations = max_evaluations;
    options.ftol = 1e-15;
    options.xtol = 1e-15;
    options.gtol = 0.0;
    options.step_bound_factor = 1.0;
    options.jacobian = LmJacobian::central_difference;
    options.machine_precision_is_convergence = true;
    return options;
}

LeastSquaresResult lm_fit(const LeastSquaresProblem& problem, std::span<const double> p0, const LmOptions& options) {
    LeastSquaresResult result;
    result.params.assign(p0.begin(), p0.end());
    const int n = static_cast<int>(p0.size());
    const int m = static_cast<int>(problem.n_residuals);
    if (n == 0 || m < n) {
        result.message = kMsgMoreParamsThanSamples;
        return result;
    }
    LmContext ctx;
    ctx.problem = &problem;
    ctx.jacobian_kind = options.jacobian == LmJacobian::analytic && !problem.jacobian ? LmJacobian::forward_difference
                                                                                       : options.jacobian;
    ctx.step_floor = options.step_floor;
    ctx.n = n;
    ctx.m = m;
    ctx.budget = options.max_evaluations > 0 ? options.max_evaluations : 200 * (n + 1);
    ctx.residuals.resize(m);
    ctx.plus.resize(m);
    ctx.minus.resize(m);
    ctx.jac.resize(m, n + 1);

    const int reduced = n + 1;
    std::vector<double> fvec(static_cast<std::size_t>(reduced));
    std::vector<double> fjac(static_cast<std::size_t>(reduced) * static_cast<std::size_t>(n));
    std::vector<double> diag(static_cast<std::size_t>(n));
    std::vector<double> qtf(static_cast<std::size_t>(n));
    std::vector<double> wa1(static_cast<std::size_t>(n)), wa2(static_cast<std::size_t>(n)), wa3(static_cast<std::size_t>(n));
    std::vector<double> wa4(static_cast<std::size_t>(reduced));
    std::vector<int> ipvt(static_cast<std::size_t>(n));
    int nfev = 0;
    int njev = 0;
    // The budget is enforced by the callback, which also counts the Jacobian's evaluations.
    const int info = lmder(&lmder_callback, &ctx, reduced, n, result.params.data(), fvec.data(), fjac.data(), reduced,
                           options.ftol, options.xtol, options.gtol, std::numeric_limits<int>::max(), diag.data(), 1,
                           options.step_bound_factor, 0, &nfev, &njev, ipvt.data(), qtf.data(), wa1.data(), wa2.data(),
                           wa3.data(), wa4.data());
    result.status = info;
    result.nfev = ctx.evaluations;
    result.njev = njev;
    const bool converged = (info >= 1 && info <= 4) ||
                           (options.machine_precision_is_convergence && info >= 6 && info <= 8);
    result.residuals.resize(static_cast<std::size_t>(m));
    if (ctx.residuals_at.size() == n && ctx.residuals_at == Eigen::Map<const Vec>(result.params.data(), n)) {
        Eigen::Map<Vec>(result.residuals.data(), m) = ctx.residuals;
    } else {
        problem.residuals(result.params, result.residuals);
    }
    if (ctx.cancelled) {
        result.message = kMsgCancelled;
    } else if (ctx.non_finite) {
        result.message = kMsgNonFinite;
    } else if (ctx.budget_exhausted || info == 5) {
        result.message = kMsgBudget;
    } else if (!converged) {
        result.message = info >= 6 ? kMsgTolerance : kMsgBudget;
    } else if (!all_finite(result.residuals.data(), m) || !all_finite(result.params.data(), n)) {
        result.message = kMsgNonFinite;
    } else {
        result.success = true;
        result.message = kMsgConverged;
    }
    double sum = 0.0;
    for (const double r : result.residuals) sum += r * r;
    result.cost = 0.5 * sum;
    return result;
}

}  // namespace velorim::numerics
