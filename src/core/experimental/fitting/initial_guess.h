#pragma once
// The simple statistics of a signal that the catalogue models' starting points are made of; each
// model's rule, in the model table, picks and scales them.
#include <array>
#include <cstddef>
#include <span>

namespace velorim::experimental {

inline constexpr std::size_t kMaxModelParams = 6;

struct GuessBasis {
    double a = 0.0;          // largest |y|
    double mu = 0.0;         // x at the largest y
    double s = 1.0;          // population spread of x (1 for a constant x)
    double x_mean = 0.0;
    double y_mean = 0.0;
    double delta = 1.0;      // last minus first x (1 when they are equal)
    double c = 0.0;          // smallest y
    double tau = 0.0;        // |delta|/3
    double omega = 0.0;      // 2π/delta
    double i_est = 0.0;      // first y, or a when it is 0
    double theta_est = 0.0;  // from the fall y(last)/y(first)
    double tc_est = 0.0;     // from the middle sample's time
    double x_h_pos = 0.0;    // the middle sample's x, at least 1e-10
};

// Throws velorim::Error for empty data or channels of different lengths.
GuessBasis guess_basis(std::span<const double> x, std::span<const double> y);

using GuessValues = std::array<double, kMaxModelParams>;
using GuessRule = GuessValues (*)(const GuessBasis& basis);

}  // namespace velorim::experimental
