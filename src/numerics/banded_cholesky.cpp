/*
 * Factorises a band matrix in place, row by row, and solves with the result by forward and then
 * backward substitution. Both methods share the one stored lower band, so factorize must have
 * returned true before solve is called.
 */
#include "numerics/banded_cholesky.h"

#include <algorithm>
#include <cmath>

namespace velorim::numerics {

BandedSpdMatrix::BandedSpdMatrix(std::size_t n, std::size_t half_bandwidth)
    : n_(n), b_(half_bandwidth), data_(n * (half_bandwidth + 1), 0.0) {}

bool BandedSpdMatrix::factorize() {
    for (std::size_t i = 0; i < n_; ++i) {
        const std::size_t first = i > b_ ? i - b_ : 0;
        for (std::size_t j = first; j <= i; ++j) {
            double s = at(i, j);
            for (std::size_t k = first; k < j; ++k) {
                if (j - k <= b_) s -= at(i, k) * at(j, k);
            }
            if (j == i) {
                // The negated comparison also rejects NaN. On failure the rows already done hold
                // factor values, so the original matrix is lost.
                if (!(s > 0.0) || !std::isfinite(s)) return false;
                at(i, i) = std::sqrt(s);
            } else {
                at(i, j) = s / at(j, j);
            }
        }
    }
    return true;
}

void BandedSpdMatrix::solve(std::span<double> rhs) const {
    for (std::size_t i = 0; i < n_; ++i) {
        const std::size_t first = i > b_ ? i - b_ : 0;
        double s = rhs[i];
        for (std::size_t k = first; k < i; ++k) s -= at(i, k) * rhs[k];
        rhs[i] = s / at(i, i);
    }
    for (std::size_t ii = n_; ii-- > 0;) {
        const std::size_t last = std::min(n_ - 1, ii + b_);
        double s = rhs[ii];
        // Column ii of L serves as row ii of its transpose.
        for (std::size_t k = ii + 1; k <= last; ++k) s -= at(k, ii) * rhs[k];
        rhs[ii] = s / at(ii, ii);
    }
}

}  // namespace velorim::numerics
