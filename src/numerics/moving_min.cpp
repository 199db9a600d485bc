/*
 * Slides a window along the samples and emits the smallest value at each position, taking in every
 * padded index once instead of rescanning the window. The front of the queue is the current
 * minimum, while a NaN is remembered by position and not queued.
 */
#include "numerics/moving_min.h"

#include "base/error.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace velorim::numerics {

std::vector<double> moving_min(std::span<const double> y, std::size_t size) {
    if (size == 0) throw Error("A janela do mínimo móvel deve ter ao menos 1 ponto.");
    const std::size_t n = y.size();
    std::vector<double> out(n);
    if (n == 0) return out;
    const auto n_signed = static_cast<std::ptrdiff_t>(n);
    const auto half = static_cast<std::ptrdiff_t>(size / 2);
    const auto width = static_cast<std::ptrdiff_t>(size);
    auto at = [&](std::ptrdiff_t i) { return y[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, n_signed - 1))]; };
    // Monotone queue of candidate indexes (ascending values) over the padded sequence; a NaN in
    // the window makes the result NaN, so NaN positions are tracked apart.
    std::deque<std::ptrdiff_t> queue;
    std::ptrdiff_t last_nan = std::numeric_limits<std::ptrdiff_t>::min();
    // Indexes stay unclamped from -half on, so padded copies of an end sample expire one by one.
    // Size 4 covers i-2 to i+1.
    std::ptrdiff_t next = -half;
    for (std::ptrdiff_t i = 0; i < n_signed; ++i) {
        const std::ptrdiff_t window_end = i - half + width - 1;
        for (; next <= window_end; ++next) {
            const double v = at(next);
            if (std::isnan(v)) {
                last_nan = next;
                continue;
            }
            while (!queue.empty() && at(queue.back()) >= v) queue.pop_back();
            // Larger or equal values were dropped from the back because this later index outlives
            // them.
            queue.push_back(next);
        }
        const std::ptrdiff_t window_begin = i - half;
        while (!queue.empty() && queue.front() < window_begin) queue.pop_front();
        // Finite candidates stay queued during a NaN, so the minimum is right again once last_nan
        // falls behind window_begin.
        if (last_nan >= window_begin || queue.empty()) {
            out[static_cast<std::size_t>(i)] = std::numeric_limits<double>::quiet_NaN();
        } else {
            out[static_cast<std::size_t>(i)] = at(queue.front());
        }
    }
    return out;
}

}  // namespace velorim::numerics
