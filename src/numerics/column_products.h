#pragma once
// Every product of two columns of a tall, narrow matrix in one pass over its rows: the small Gram
// matrices both least-squares solvers form at each iteration (JᵀJ beside Jᵀf, or [J r]ᵀ[J r]).
#include <Eigen/Core>

namespace velorim::numerics {

// gram(i, j) = columns[i] · columns[j] over `rows` values, for `count` columns; gram becomes
// count×count and symmetric.
void column_products(const double* const* columns, int count, Eigen::Index rows, Eigen::MatrixXd& gram);

}  // namespace velorim::numerics
