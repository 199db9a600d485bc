#include "numerics/als_baseline.h"

#include "base/error.h"

#include <cmath>

namespace velorim::numerics {

namespace {

// λ·DᵀD is pentadiagonal with these rows (the first two and last two differ from the rest).
constexpr double kInnerDiagonal = 6.0;
constexpr double kInnerFirstOff = -4.0;
constexpr double kSecondOff = 1.0;
// Beyond this λ the weights sink below the rounding of λ·DᵀD: at 1e9 the baseline is exact to
// 1e-7 of the signal's span, at 1e15 it is off by a fifth of it.
constexpr double kMaxLambda = 1e9;

const char* const kMsgLambdaRange = "O lambda do ALS deve estar entre 0 e 1e9; valores maiores tornam o baseline impreciso.";

// Solves the symmetric pentadiagonal system (diagonal a, first off-diagonal e, constant second
// off-diagonal f) for b by LDLᵀ, the factorisation and the forward substitution fused in one
// pass with one division per row; `e` and `l2` are overwritten with the factor.
bool solve_pentadiagonal(const std::vector<double>& a, std::vector<double>& e, double f, std::vector<double>& b,
                         std::vector<double>& l2) {
    const std::size_t n = a.size();
    double d1 = 0.0, d2 = 0.0;    // d_(i-1), d_(i-2)
    double e1 = 0.0;              // l1_(i-1)
    double g1 = 0.0, g2 = 0.0;    // l2_(i-1), l2_(i-2)
    double u1 = 0.0, u2 = 0.0;    // forward solution at i-1, i-2
    for (std::size_t i = 0; i < n; ++i) {
        const double d = a[i] - e1 * e1 * d1 - g2 * g2 * d2;
        if (!(d > 0.0) || !std::isfinite(d)) return false;
        const double inv = 1.0 / d;
        const double u = b[i] - e1 * u1 - g2 * u2;
        b[i] = u * inv;
        const double li = i + 1 < n ? (e[i] - g1 * d1 * e1) * inv : 0.0;
        const double gi = i + 2 < n ? f * inv : 0.0;
        if (i + 1 < n) e[i] = li;
        if (i + 2 < n) l2[i] = gi;
        d2 = d1;
        d1 = d;
        e1 = li;
        g2 = g1;
        g1 = gi;
        u2 = u1;
        u1 = u;
    }
    double z1 = 0.0, z2 = 0.0;
    for (std::size_t i = n; i-- > 0;) {
        const double z = b[i] - (i + 1 < n ? e[i] * z1 : 0.0) - (i + 2 < n ? l2[i] * z2 : 0.0);
        b[i] = z;
        z2 = z1;
        z1 = z;
    }
    return true;
}

}  // namespace

std::vector<double> als_baseline(std::span<const double> y, double lam, double p, int niter) {
    const std::size_t n = y.size();
    if (n < 3) throw Error("São necessários ao menos 3 pontos para o baseline ALS.");
    if (!(lam >= 0.0 && lam <= kMaxLambda)) throw Error(kMsgLambdaRange);
    std::vector<double> penalty_diag(n, kInnerDiagonal);
    std::vector<double> penalty_off(n - 1, kInnerFirstOff);
    penalty_diag[0] = penalty_diag[n - 1] = 1.0;
    penalty_off[0] = penalty_off[n - 2] = -2.0;
    if (n == 3) {
        penalty_diag[1] = 4.0;
    } else {
        penalty_diag[1] = penalty_diag[n - 2] = 5.0;
    }
    std::vector<double> w(n, 1.0);
    std::vector<double> z(n, 0.0);
    std::vector<double> diag(n);
    std::vector<double> off(n - 1);
    std::vector<double> l2(n > 2 ? n - 2 : 0);
    for (int iter = 0; iter < niter; ++iter) {
        for (std::size_t i = 0; i < n; ++i) {
            diag[i] = w[i] + lam * penalty_diag[i];
            z[i] = w[i] * y[i];
        }
        for (std::size_t i = 0; i + 1 < n; ++i) off[i] = lam * penalty_off[i];
        if (!solve_pentadiagonal(diag, off, lam * kSecondOff, z, l2)) {
            throw Error("Não foi possível resolver o sistema do baseline ALS (verifique o valor de lambda).");
        }
        for (std::size_t i = 0; i < n; ++i) w[i] = y[i] > z[i] ? p : 1.0 - p;
    }
    return z;
}

}  // namespace velorim::numerics
