#include "numerics/smoothing_spline.h"

#include "numerics/banded_cholesky.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace velorim::numerics {

namespace {

constexpr int kDegree = 3;
constexpr std::size_t kOrder = kDegree + 1;
// Relative tolerance on the residual sum, and the limits of the smoothing-parameter search.
constexpr double kTolerance = 0.001;
constexpr int kMaxSmoothingIterations = 20;
constexpr double kStepDown = 0.04;
constexpr double kBlendNear = 0.9;
constexpr double kBlendFar = 0.1;

struct Data {
    std::span<const double> x;
    std::span<const double> y;
};

std::vector<double> full_knots(double xb, double xe, const std::vector<double>& interior) {
    std::vector<double> t(kOrder, xb);
    t.insert(t.end(), interior.begin(), interior.end());
    t.insert(t.end(), kOrder, xe);
    return t;
}

// The non-zero basis values at every data point for one knot vector, computed once and shared
// by the normal equations, the residuals and every smoothing iteration.
struct Design {
    std::vector<std::size_t> first;  // index of the first of the four non-zero functions
    std::vector<std::array<double, kOrder>> basis;
};

Design design_for(const Data& d, const std::vector<double>& t) {
    Design g{std::vector<std::size_t>(d.x.size()), std::vector<std::array<double, kOrder>>(d.x.size())};
    for (std::size_t i = 0; i < d.x.size(); ++i) {
        const std::size_t l = knot_interval(t, kDegree, d.x[i]);
        basis_values(t, kDegree, l, d.x[i], g.basis[i].data());
        g.first[i] = l - kDegree;
    }
    return g;
}

double value_at(const Design& g, const std::vector<double>& c, std::size_t i) {
    const double* coef = c.data() + g.first[i];
    const auto& b = g.basis[i];
    return coef[0] * b[0] + coef[1] * b[1] + coef[2] * b[2] + coef[3] * b[3];
}

// Normal equations BᵀB, Bᵀy of the least-squares problem for the given knots.
struct NormalEquations {
    BandedSpdMatrix gram;
    std::vector<double> rhs;
};

NormalEquations normal_equations(const Data& d, const Design& g, std::size_t nc) {
    NormalEquations ne{BandedSpdMatrix(nc, kDegree), std::vector<double>(nc, 0.0)};
    for (std::size_t i = 0; i < d.x.size(); ++i) {
        const auto& b = g.basis[i];
        const std::size_t first = g.first[i];
        for (std::size_t r = 0; r < kOrder; ++r) {
            ne.rhs[first + r] += b[r] * d.y[i];
            for (std::size_t c = 0; c <= r; ++c) ne.gram.at(first + r, first + c) += b[r] * b[c];
        }
    }
    return ne;
}

// JᵀJ, J holding the jumps of the third derivative at each interior knot, scaled by the mean
// interval width cubed so that its size compares with the basis values.
BandedSpdMatrix jump_gram(const std::vector<double>& t) {
    const std::size_t nc = t.size() - kOrder;
    BandedSpdMatrix g(nc, kOrder);
    const std::size_t intervals = t.size() - 2 * kOrder + 1;
    const double h = (t[t.size() - 1] - t[0]) / static_cast<double>(intervals);
    const double scale = h * h * h;
    std::array<double, kOrder> left{};
    std::array<double, kOrder> right{};
    for (std::size_t q = kOrder; q + kOrder < t.size(); ++q) {
        basis_top_derivatives(t, kDegree, q - 1, left.data());
        basis_top_derivatives(t, kDegree, q, right.data());
        std::array<double, kOrder + 1> jump{};  // functions q-4 ... q
        for (std::size_t r = 0; r < kOrder; ++r) {
            jump[r] -= left[r];
            jump[r + 1] += right[r];
        }
        const std::size_t first = q - kOrder;
        for (std::size_t r = 0; r <= kOrder; ++r) {
            for (std::size_t c = 0; c <= r; ++c) g.at(first + r, first + c) += scale * scale * jump[r] * jump[c];
        }
    }
    return g;
}

double residual_sum(const Data& d, const Design& g, const std::vector<double>& c) {
    double fp = 0.0;
    for (std::size_t i = 0; i < d.x.size(); ++i) {
        const double r = d.y[i] - value_at(g, c, i);
        fp += r * r;
    }
    return fp;
}

struct Solved {
    BSpline spline;
    double fp;
    double diagonal_sum;  // sum of the Cholesky factor's diagonal, for the first smoothing guess
};

std::optional<Solved> solve(const Data& d, const std::vector<double>& t, const Design& g, const NormalEquations& ne,
                            const BandedSpdMatrix* jumps, double penalty) {
    BandedSpdMatrix m = ne.gram;
    if (jumps) {
        BandedSpdMatrix combined(m.size(), kOrder);
        for (std::size_t i = 0; i < m.size(); ++i) {
            for (std::size_t j = i >= kOrder ? i - kOrder : 0; j <= i; ++j) {
                combined.at(i, j) = penalty * jumps->at(i, j) + (i - j <= kDegree ? m.at(i, j) : 0.0);
            }
        }
        m = std::move(combined);
    }
    if (!m.factorize()) return std::nullopt;
    double diag = 0.0;
    for (std::size_t i = 0; i < m.size(); ++i) diag += m.factor_diagonal(i);
    std::vector<double> c = ne.rhs;
    m.solve(c);
    const double fp = residual_sum(d, g, c);
    BSpline s{t, std::move(c), kDegree};
    if (!std::isfinite(fp)) return std::nullopt;
    return Solved{std::move(s), fp, diag};
}

// Adds one knot in the interval of largest residual sum that still holds data strictly inside,
// at its middle data point; the interval's residual share is split with it.
bool add_knot(const Data& d, std::vector<double>& interior, std::vector<double>& fpint) {
    const std::vector<double> t = full_knots(d.x.front(), d.x.back(), interior);
    std::size_t best = fpint.size();
    std::size_t best_begin = 0;
    std::size_t best_count = 0;
    for (std::size_t k = 0; k < fpint.size(); ++k) {
        const double lo = t[kDegree + k];
        const double hi = t[kDegree + k + 1];
        const auto begin = static_cast<std::size_t>(std::upper_bound(d.x.begin(), d.x.end(), lo) - d.x.begin());
        const auto end = static_cast<std::size_t>(std::lower_bound(d.x.begin(), d.x.end(), hi) - d.x.begin());
        if (end <= begin) continue;
        if (best == fpint.size() || fpint[k] > fpint[best]) {
            best = k;
            best_begin = begin;
            best_count = end - begin;
        }
    }
    if (best == fpint.size()) return false;
    const std::size_t half = best_count / 2;
    const double knot = d.x[best_begin + half];
    interior.insert(std::upper_bound(interior.begin(), interior.end(), knot), knot);
    const double share = fpint[best];
    const double left_fraction = static_cast<double>(half) / static_cast<double>(best_count);
    fpint[best] = share * left_fraction;
    fpint.insert(fpint.begin() + static_cast<std::ptrdiff_t>(best) + 1, share * (1.0 - left_fraction));
    return true;
}

// Residual sum per knot interval; a data point that opens an interval gives half its share to
// the interval before.
std::vector<double> interval_residuals(const Data& d, const Design& g, const BSpline& s) {
    const std::size_t intervals = s.knots.size() - 2 * kOrder + 1;
    std::vector<double> fpint(intervals, 0.0);
    std::size_t current = 0;
    for (std::size_t i = 0; i < d.x.size(); ++i) {
        const double r = d.y[i] - value_at(g, s.coefficients, i);
        const double term = r * r;
        const std::size_t k = g.first[i];
        if (k != current && i > 0) {
            fpint[current] += 0.5 * term;
            fpint[k] += 0.5 * term;
            current = k;
        } else {
            fpint[k] += term;
        }
    }
    return fpint;
}

// Dierckx's rational interpolation step for the root of f(p) = fp(p) − s; p3 < 0 stands for
// infinity. Updates the bracket with the middle point.
double rational_step(double& p1, double& f1, double p2, double f2, double& p3, double& f3) {
    double p;
    if (p3 < 0.0) {
        p = (p1 * (f1 - f3) * f2 - p2 * (f2 - f3) * f1) / ((f1 - f2) * f3);
    } else {
        const double h1 = f1 * (f2 - f3);
        const double h2 = f2 * (f3 - f1);
        const double h3 = f3 * (f1 - f2);
        p = -(p1 * p2 * h3 + p2 * p3 * h1 + p3 * p1 * h2) / (p1 * h1 + p2 * h2 + p3 * h3);
    }
    if (f2 < 0.0) {
        p3 = p2;
        f3 = f2;
    } else {
        p1 = p2;
        f1 = f2;
    }
    return p;
}

// Between the polynomial (fp0 > s) and the least-squares spline (fp < s), finds the penalty
// weight at which the residual sum meets s.
SmoothingSpline smooth(const Data& d, const std::vector<double>& t, const Design& g, const NormalEquations& ne,
                       const Solved& least_squares, double fp0, double s) {
    const BandedSpdMatrix jumps = jump_gram(t);
    const double acc = kTolerance * s;
    const std::size_t nc = t.size() - kOrder;
    double p1 = 0.0;
    double f1 = fp0 - s;
    double p3 = -1.0;
    double f3 = least_squares.fp - s;
    double p = static_cast<double>(nc) / least_squares.diagonal_sum;
    bool bracket_low = false;
    bool bracket_high = false;
    SmoothingSpline best{least_squares.spline, least_squares.fp};
    for (int iter = 0; iter < kMaxSmoothingIterations; ++iter) {
        const auto solved = solve(d, t, g, ne, &jumps, 1.0 / (p * p));
        if (!solved) break;
        const double f2 = solved->fp - s;
        if (solved->fp <= s) best = {solved->spline, solved->fp};
        if (std::abs(f2) < acc) return {solved->spline, solved->fp};
        const double p2 = p;
        if (!bracket_high) {
            if (f2 - f3 <= acc) {
                p3 = p2;
                f3 = f2;
                p *= kStepDown;
                if (p <= p1) p = p1 * kBlendNear + p2 * kBlendFar;
                continue;
            }
            if (f2 < 0.0) bracket_high = true;
        }
        if (!bracket_low) {
            if (f1 - f2 <= acc) {
                p1 = p2;
                f1 = f2;
                p /= kStepDown;
                if (p3 >= 0.0 && p >= p3) p = p2 * kBlendFar + p3 * kBlendNear;
                continue;
            }
            if (f2 > 0.0) bracket_low = true;
        }
        if (f2 >= f1 || f2 <= f3) break;
        p = rational_step(p1, f1, p2, f2, p3, f3);
    }
    return best;
}

bool valid_input(std::span<const double> x, std::span<const double> y, double s) {
    if (x.size() != y.size() || x.size() < kOrder || !(s >= 0.0) || !std::isfinite(s)) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return false;
        if (i > 0 && x[i] < x[i - 1]) return false;
    }
    return x.front() < x.back();
}

}  // namespace

std::optional<SmoothingSpline> fit_smoothing_spline(std::span<const double> x, std::span<const double> y, double s) {
    if (!valid_input(x, y, s)) return std::nullopt;
    const Data d{x, y};
    const std::size_t m = x.size();
    const std::size_t max_interior = m - kOrder;  // interpolation
    const double acc = kTolerance * s;
    std::vector<double> interior;
    std::optional<double> fp0;
    double fp_old = 0.0;
    std::size_t nplus = 0;
    for (;;) {
        const bool interpolating = interior.size() >= max_interior;
        if (interpolating) interior.assign(x.begin() + 2, x.end() - 2);
        const std::vector<double> t = full_knots(x.front(), x.back(), interior);
        const Design g = design_for(d, t);
        const NormalEquations ne = normal_equations(d, g, t.size() - kOrder);
        const auto fit = solve(d, t, g, ne, nullptr, 0.0);
        if (!fit) return std::nullopt;
        if (!fp0) fp0 = fit->fp;
        const double fpms = fit->fp - s;
        if (std::abs(fpms) < acc || interpolating) return SmoothingSpline{fit->spline, fit->fp};
        if (fpms < 0.0) {
            if (interior.empty()) return SmoothingSpline{fit->spline, fit->fp};
            return smooth(d, t, g, ne, *fit, *fp0, s);
        }
        // How many knots to add: double the last step, or fewer if the last step promises to
        // close the gap to s.
        if (nplus == 0) {
            nplus = 1;
        } else {
            std::size_t estimate = nplus * 2;
            if (fp_old - fit->fp > acc) estimate = static_cast<std::size_t>(static_cast<double>(nplus) * fpms / (fp_old - fit->fp));
            nplus = std::min(nplus * 2, std::max({estimate, nplus / 2, std::size_t{1}}));
        }
        fp_old = fit->fp;
        std::vector<double> fpint = interval_residuals(d, g, fit->spline);
        for (std::size_t i = 0; i < nplus && interior.size() < max_interior; ++i) {
            if (!add_knot(d, interior, fpint)) {
                interior.resize(max_interior);
                break;
            }
        }
    }
}

}  // namespace velorim::numerics
