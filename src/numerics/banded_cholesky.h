#pragma once
// Cholesky factorisation of a symmetric positive definite band matrix, for the spline's normal
// equations: O(n·b²) work and O(n·b) memory.
#include <cstddef>
#include <span>
#include <vector>

namespace velorim::numerics {

class BandedSpdMatrix {
public:
    BandedSpdMatrix(std::size_t n, std::size_t half_bandwidth);

    std::size_t size() const { return n_; }
    // Element (i, j) of the lower band, i - b <= j <= i.
    double& at(std::size_t i, std::size_t j) { return data_[i * (b_ + 1) + (i - j)]; }
    double at(std::size_t i, std::size_t j) const { return data_[i * (b_ + 1) + (i - j)]; }

    // Replaces the matrix by its Cholesky factor L (A = L·Lᵀ). False when the matrix is not
    // numerically positive definite (or holds NaN).
    bool factorize();
    // Solves A·x = rhs in place with the factor.
    void solve(std::span<double> rhs) const;
    // The diagonal of the factor, once factorized.
    double factor_diagonal(std::size_t i) const { return at(i, i); }

private:
    std::size_t n_;
    std::size_t b_;
    std::vector<double> data_;
};

}  // namespace velorim::numerics
