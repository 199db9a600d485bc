/*
 * Evaluates a spline by finding the knot interval of x, computing the few basis functions that are
 * nonzero there and summing them against their coefficients. The interval index from knot_interval
 * fixes which knots and coefficients the other steps read.
 */
#include "numerics/bspline.h"

#include <algorithm>
#include <array>

namespace velorim::numerics {

namespace {

// Sizes the fixed work arrays below, so a degree above this would write past their ends.
constexpr int kMaxDegree = 5;

}  // namespace

std::size_t knot_interval(std::span<const double> knots, int degree, double x) {
    const auto k = static_cast<std::size_t>(degree);
    const std::size_t first = k;
    const std::size_t last = knots.size() - k - 2;
    // The search covers only knots k + 1 to last, so the result stays between k and last. With
    // degree 1 and knots 0, 0, 1, 2, 2, x = 2 gives interval 2 and x = -1 gives interval 1.
    const auto it = std::upper_bound(knots.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                                     knots.begin() + static_cast<std::ptrdiff_t>(last) + 1, x);
    return static_cast<std::size_t>(it - knots.begin()) - 1;
}

void basis_values(std::span<const double> knots, int degree, std::size_t l, double x, double* out) {
    std::array<double, kMaxDegree + 1> left{};
    std::array<double, kMaxDegree + 1> right{};
    out[0] = 1.0;
    for (int j = 1; j <= degree; ++j) {
        left[static_cast<std::size_t>(j)] = x - knots[l + 1 - static_cast<std::size_t>(j)];
        right[static_cast<std::size_t>(j)] = knots[l + static_cast<std::size_t>(j)] - x;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double denom = right[static_cast<std::size_t>(r + 1)] + left[static_cast<std::size_t>(j - r)];
            // Repeated knots can make the span zero; the term then counts as zero.
            const double temp = denom != 0.0 ? out[r] / denom : 0.0;
            out[r] = saved + right[static_cast<std::size_t>(r + 1)] * temp;
            saved = left[static_cast<std::size_t>(j - r)] * temp;
        }
        out[j] = saved;
    }
}

// d/dx B_(j,d) = d·[B_(j,d-1)/(t_(j+d) − t_j) − B_(j+1,d-1)/(t_(j+d+1) − t_(j+1))], applied down to
// the indicator of interval l.
void basis_top_derivatives(std::span<const double> knots, int degree, std::size_t l, double* out) {
    const auto k = static_cast<std::size_t>(degree);
    std::array<double, kMaxDegree + 2> v{};  // v[i] holds the function of index l - k + i
    v[k] = 1.0;
    for (std::size_t d = 1; d <= k; ++d) {
        // A fresh array is needed because each new entry reads both v[i] and v[i + 1] of the
        // previous degree.
        std::array<double, kMaxDegree + 2> next{};
        for (std::size_t i = k - d; i <= k; ++i) {
            const std::size_t j = l - k + i;
            const double a = knots[j + d] - knots[j];
            const double b = knots[j + d + 1] - knots[j + 1];
            const double lower = a != 0.0 ? v[i] / a : 0.0;
            const double upper = (i + 1 <= k && b != 0.0) ? v[i + 1] / b : 0.0;
            next[i] = static_cast<double>(d) * (lower - upper);
        }
        v = next;
    }
    std::copy(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k + 1), out);
}

// Outside the knot range the interval is clamped but x is not, so the end polynomial is continued.
double BSpline::operator()(double x) const {
    std::array<double, kMaxDegree + 1> basis{};
    const std::size_t l = knot_interval(knots, degree, x);
    basis_values(knots, degree, l, x, basis.data());
    double value = 0.0;
    for (int r = 0; r <= degree; ++r) value += coefficients[l - static_cast<std::size_t>(degree) + static_cast<std::size_t>(r)] * basis[static_cast<std::size_t>(r)];
    return value;
}

std::vector<double> BSpline::evaluate(std::span<const double> x) const {
    std::vector<double> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = (*this)(x[i]);
    return out;
}

}  // namespace velorim::numerics
