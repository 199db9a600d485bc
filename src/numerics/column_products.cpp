/*
 * Sums the products of column pairs over the rows and mirrors them into a symmetric matrix. Small
 * column counts go to a template instance that keeps its running sums in vector registers, with
 * the instruction set chosen at run time; other counts use scalar loops. The vector paths share
 * one routine for the leftover rows and the final spread.
 */
#include "numerics/column_products.h"

#include "base/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace velorim::numerics {

namespace {

// Counts up to this are unrolled into registers; wider matrices take the plain loops.
constexpr int kMaxUnrolled = 8;

// The rows the vector loop left, then the packed sums spread into the symmetric matrix.
template <int C>
void finish(const double* const* col, Eigen::Index r, Eigen::Index m, double* pair_sum, Eigen::MatrixXd& gram) {
    // The caller passes the first row not yet summed. With 11 rows, the four-row loop stops at r =
    // 8 and rows 8, 9 and 10 are added here.
    for (; r < m; ++r) {
        int k = 0;
        for (int a = 0; a < C; ++a) {
            for (int b = 0; b <= a; ++b, ++k) pair_sum[k] += col[a][r] * col[b][r];
        }
    }
    gram.resize(C, C);
    int k = 0;
    for (int a = 0; a < C; ++a) {
        for (int b = 0; b <= a; ++b, ++k) {
            gram(a, b) = pair_sum[k];
            gram(b, a) = pair_sum[k];
        }
    }
}

// Two rows at a time in SSE2 registers (every x86-64 has them).
template <int C>
void products_small(const double* const* col, Eigen::Index m, Eigen::MatrixXd& gram) {
    // One sum per pair with b <= a, packed row by row: three columns give 6 sums in the order
    // (0,0), (1,0), (1,1), (2,0), (2,1), (2,2). The loops here and in finish must keep this same
    // order.
    constexpr int kPairs = C * (C + 1) / 2;
    double pair_sum[kPairs] = {};
    Eigen::Index r = 0;
#if defined(__SSE2__)
    __m128d acc[kPairs];
    for (auto& a : acc) a = _mm_setzero_pd();
    for (; r + 2 <= m; r += 2) {
        __m128d rows[C];
        for (int a = 0; a < C; ++a) rows[a] = _mm_loadu_pd(col[a] + r);
        int k = 0;
        for (int a = 0; a < C; ++a) {
            for (int b = 0; b <= a; ++b, ++k) acc[k] = _mm_add_pd(acc[k], _mm_mul_pd(rows[a], rows[b]));
        }
    }
    for (int k = 0; k < kPairs; ++k) {
        double lanes[2];
        _mm_storeu_pd(lanes, acc[k]);
        // Without SSE2 this block is absent, r stays 0 and finish sums all the rows.
        pair_sum[k] = lanes[0] + lanes[1];
    }
#endif
    finish<C>(col, r, m, pair_sum, gram);
}

#if defined(__x86_64__)
// Same scheme with four rows per step. The target attribute lets this one function use AVX2 in a
// build for plain x86-64, so it may only be called after the processor check. Rows are grouped
// differently than in the two-row loop, so the last bits of a sum can differ between the two.
template <int C>
__attribute__((target("avx2"))) void products_avx2(const double* const* col, Eigen::Index m, Eigen::MatrixXd& gram) {
    constexpr int kPairs = C * (C + 1) / 2;
    double pair_sum[kPairs] = {};
    Eigen::Index r = 0;
    __m256d acc[kPairs];
    for (auto& a : acc) a = _mm256_setzero_pd();
    for (; r + 4 <= m; r += 4) {
        __m256d rows[C];
        for (int a = 0; a < C; ++a) rows[a] = _mm256_loadu_pd(col[a] + r);
        int k = 0;
        for (int a = 0; a < C; ++a) {
            for (int b = 0; b <= a; ++b, ++k) acc[k] = _mm256_add_pd(acc[k], _mm256_mul_pd(rows[a], rows[b]));
        }
    }
    for (int k = 0; k < kPairs; ++k) {
        double lanes[4];
        _mm256_storeu_pd(lanes, acc[k]);
        pair_sum[k] = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    }
    finish<C>(col, r, m, pair_sum, gram);
}
#endif

template <int C>
void products(const double* const* col, Eigen::Index m, Eigen::MatrixXd& gram) {
#if defined(__x86_64__)
    if (has_avx2_fma()) {
        products_avx2<C>(col, m, gram);
        return;
    }
#endif
    products_small<C>(col, m, gram);
}

template <int... C>
bool unrolled(const double* const* col, int count, Eigen::Index m, Eigen::MatrixXd& gram,
              std::integer_sequence<int, C...>) {
    // The fold tests the sizes in turn and stops at the first match; the comma operator turns the
    // void call into true. The sequence starts at 0, hence C + 1. A count that matches no size
    // yields false with gram untouched.
    return ((count == C + 1 && (products<C + 1>(col, m, gram), true)) || ...);
}

}  // namespace

void column_products(const double* const* columns, int count, Eigen::Index rows, Eigen::MatrixXd& gram) {
    if (unrolled(columns, count, rows, gram, std::make_integer_sequence<int, kMaxUnrolled>{})) return;
    gram.resize(count, count);
    for (int a = 0; a < count; ++a) {
        for (int b = 0; b <= a; ++b) {
            double sum = 0.0;
            for (Eigen::Index r = 0; r < rows; ++r) sum += columns[a][r] * columns[b][r];
            gram(a, b) = sum;
            gram(b, a) = sum;
        }
    }
}

}  // namespace velorim::numerics
