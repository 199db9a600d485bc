#include "numerics/als_baseline.h"

#include "numerics/error.h"

#include <cmath>

namespace velorim::numerics {

namespace {

// λ·DᵀD is pentadiagonal with these rows (the first two and last two differ from the rest).
constexpr double kInnerDiagonal = 6.0;
constexpr double kInnerFirstOff = -4.0;
constexpr double kSecondOff = 1.0;

// In-place LDLᵀ solve of the symmetric pentadiagonal system with diagonal a, first
// off-diagonal e and second off-diagonal f (constant), right-hand side b -> solution in b.
bool solve_pentadiagonal(std::vector<double>& a, std::vector<double>& e, double f, std::vector<double>& b,
                         std::vector<double>& l2) {
    const std::size_t n = a.size();
    // a becomes D, e becomes the first sub-diagonal of L, l2 the second.
    for (std::size_t i = 0; i < n; ++i) {
        double d = a[i];
        if (i >= 1) d -= e[i - 1] * e[i - 1] * a[i - 1];
        if (i >= 2) d -= l2[i - 2] * l2[i - 2] * a[i - 2];
        if (!(d > 0.0) || !std::isfinite(d)) return false;
        a[i] = d;
        if (i + 1 < n) {
            double off = e[i];
            if (i >= 1) off -= l2[i - 1] * a[i - 1] * e[i - 1];
            e[i] = off / d;
        }
        if (i + 2 < n) l2[i] = f / d;
    }
    for (std::size_t i = 1; i < n; ++i) {
        b[i] -= e[i - 1] * b[i - 1];
        if (i >= 2) b[i] -= l2[i - 2] * b[i - 2];
    }
    for (std::size_t i = 0; i < n; ++i) b[i] /= a[i];
    for (std::size_t i = n - 1; i-- > 0;) {
        b[i] -= e[i] * b[i + 1];
        if (i + 2 < n) b[i] -= l2[i] * b[i + 2];
    }
    return true;
}

}  // namespace

std::vector<double> als_baseline(std::span<const double> y, double lam, double p, int niter) {
    const std::size_t n = y.size();
    if (n < 3) throw Error("São necessários ao menos 3 pontos para o baseline ALS.");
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
