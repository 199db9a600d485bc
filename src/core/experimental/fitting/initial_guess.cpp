/*
 * Reduces a signal to the summary statistics from which starting parameters are built, after
 * rejecting empty channels or channels of unequal length. One call fills every field of the
 * result. The order matters: tau and omega are derived from delta, and tc_est falls back on tau.
 */
#include "core/experimental/fitting/initial_guess.h"

#include "base/error.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velorim::experimental {

namespace {

const char* const kMsgNoSamples = "Não há amostras para estimar os parâmetros iniciais.";

double mean(std::span<const double> v) {
    double sum = 0.0;
    for (const double value : v) sum += value;
    return sum / static_cast<double>(v.size());
}

}  // namespace

GuessBasis guess_basis(std::span<const double> x, std::span<const double> y) {
    const std::size_t n = y.size();
    if (n == 0 || x.size() != n) throw Error(kMsgNoSamples);
    GuessBasis b;
    for (const double v : y) b.a = std::max(b.a, std::abs(v));
    const std::size_t k = static_cast<std::size_t>(std::max_element(y.begin(), y.end()) - y.begin());
    b.mu = x[k];
    b.x_mean = mean(x);
    b.y_mean = mean(y);
    double var = 0.0;
    for (const double v : x) var += (v - b.x_mean) * (v - b.x_mean);
    b.s = std::sqrt(var / static_cast<double>(n));
    if (b.s == 0.0) b.s = 1.0;
    b.delta = x.back() == x.front() ? 1.0 : x.back() - x.front();
    b.c = *std::min_element(y.begin(), y.end());
    b.tau = std::abs(b.delta) / 3.0;
    b.omega = 2.0 * std::numbers::pi / b.delta;
    const double x_h = n > 1 ? x[n / 2] : b.x_mean;
    b.i_est = y[0] != 0.0 ? y[0] : b.a;
    const double ratio = y[0] != 0.0 ? y[n - 1] / y[0] : 0.5;
    // With y falling from 1.0 to 0.81 the ratio is 0.81 and the estimate 1 − 0.9 = 0.1; the 1e-6
    // floor keeps the root real when the two ends differ in sign.
    b.theta_est = 1.0 - std::sqrt(std::max(ratio, 1e-6));
    b.tc_est = x_h != x[0] ? std::abs(x_h - x[0]) : b.tau;
    b.x_h_pos = std::max(x_h, 1e-10);
    return b;
}

}  // namespace velorim::experimental
