/*
 * Turns ranges, counts and resolutions into sample positions, line indices and small layout
 * values, and cuts expression text into pieces. The functions keep no state and can be called in
 * any order; make_grid rests on linspace, and split_expressions on trimmed. Degenerate input such
 * as zero lines, an empty list or no finite value is answered with an empty or fixed result, which
 * callers have to expect.
 */
#include "plot/sampling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace velorim::plot {

namespace {

constexpr double kFloorDrop = 0.2;
constexpr std::size_t kWignerLinesPerStride = 100;
constexpr double kArrowGrowth = 1.25;
constexpr double kArrowShrink = 0.8;
constexpr int kArrowGridMin = 20, kArrowGridDivisor = 10;
constexpr int kStreamGridMin = 30, kStreamGridDivisor = 5;
constexpr double kFullTurnTolerance = 1e-6;

}  // namespace

std::vector<double> linspace(double a, double b, std::size_t n) {
    std::vector<double> out(n);
    // Zero and one are handled before the step is computed: n − 1 would wrap around for 0 and
    // divide by zero for 1.
    if (n == 0) return out;
    if (n == 1) {
        out[0] = a;
        return out;
    }
    const double step = (b - a) / double(n - 1);
    for (std::size_t i = 0; i < n; ++i) out[i] = a + step * double(i);
    // Rounding can leave a + step * (n − 1) slightly off b, so the last sample is set to b
    // exactly.
    out[n - 1] = b;
    return out;
}

SampleGrid make_grid(double xmin, double xmax, double ymin, double ymax, std::size_t n) {
    return make_grid(xmin, xmax, ymin, ymax, n, n);
}

SampleGrid make_grid(double xmin, double xmax, double ymin, double ymax, std::size_t cols, std::size_t rows) {
    SampleGrid g;
    g.x = linspace(xmin, xmax, cols);
    g.y = linspace(ymin, ymax, rows);
    g.xx.resize(rows * cols);
    g.yy.resize(rows * cols);
    // Points are stored row by row: with 3 columns, row 1, column 2 is element 1 * 3 + 2 = 5.
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < cols; ++j) {
            g.xx[i * cols + j] = g.x[j];
            g.yy[i * cols + j] = g.y[i];
        }
    return g;
}

std::vector<std::size_t> evenly_sampled_lines(std::size_t n, std::size_t max_lines) {
    std::vector<std::size_t> out;
    if (n == 0) return out;
    // The limit is raised to 2 so that both ends fit and m − 1 below is not zero; a max_lines of 0
    // or 1 therefore still gives two lines when n allows.
    const std::size_t m = std::min(n, std::max<std::size_t>(max_lines, 2));
    if (m == n || n == 1) {
        for (std::size_t i = 0; i < n; ++i) out.push_back(i);
        return out;
    }
    // Positions are rounded to the nearest index: n = 11 and m = 4 give 0, 3.33, 6.67, 10, hence
    // 0, 3, 7, 10. As m < n here, the spacing exceeds 1 and no index repeats.
    for (std::size_t k = 0; k < m; ++k)
        out.push_back(static_cast<std::size_t>(std::llround(double(k) * double(n - 1) / double(m - 1))));
    return out;
}

// Integer division: 250 lines give a stride of 2, and fewer than 100 would give 0 without the
// lower bound of 1.
std::size_t wigner_stride(std::size_t n) { return std::max<std::size_t>(1, n / kWignerLinesPerStride); }

std::vector<std::size_t> strided_lines(std::size_t n, std::size_t stride) {
    std::vector<std::size_t> out;
    if (n == 0) return out;
    // A stride of 0 would keep the loop below from advancing.
    stride = std::max<std::size_t>(stride, 1);
    for (std::size_t i = 0; i < n; i += stride) out.push_back(i);
    // The check avoids a duplicate: n = 10 with stride 4 visits 0, 4, 8 and adds 9, while n = 9
    // already ends on 8.
    if (out.back() != n - 1) out.push_back(n - 1);
    return out;
}

// For z from −1 to 4 the span is 5 and the floor lies at −2. A flat surface has no span, so its
// floor coincides with it.
double floor_offset(double z_min, double z_max) { return z_min - kFloorDrop * (z_max - z_min); }

std::size_t nearest_row(std::span<const double> samples, double value) {
    std::size_t best = 0;
    double best_distance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double d = std::abs(samples[i] - value);
        // The strict comparison keeps the earlier row on a tie, and it is false for a NaN or
        // infinite distance, so best stays 0 if no sample qualifies.
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

// Both factors move the end to the right: 4 becomes 5 and −4 becomes −3.2. Using 1.25 for a
// negative end would move it left, to −5.
double wigner_arrow_end(double upper) { return upper > 0.0 ? kArrowGrowth * upper : kArrowShrink * upper; }

std::size_t vector_field_grid_size(int resolution) {
    // A resolution of 150 gives 15 and is raised to 20, while 300 gives 30. The minimum also keeps
    // a negative resolution from reaching the unsigned cast.
    return static_cast<std::size_t>(std::max(kArrowGridMin, resolution / kArrowGridDivisor));
}

std::size_t streamplot_grid_size(int resolution) {
    return static_cast<std::size_t>(std::max(kStreamGridMin, resolution / kStreamGridDivisor));
}

std::pair<double, double> finite_range(std::span<const double> values) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // The bounds start inverted, so they are still in that order only if no finite value was seen.
    if (lo > hi) return {std::nan(""), std::nan("")};
    return {lo, hi};
}

std::string trimmed(std::string_view text) {
    const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    std::size_t a = 0, b = text.size();
    while (a < b && is_space(text[a])) ++a;
    while (b > a && is_space(text[b - 1])) --b;
    return std::string(text.substr(a, b - a));
}

std::vector<std::string> split_expressions(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further ";" find returns npos, which min turns into the end of the text; start
        // then passes the end and the loop stops. The text "a; ;b" yields "a" and "b".
        const std::size_t cut = std::min(text.find(';', start), text.size());
        std::string piece = trimmed(text.substr(start, cut - start));
        if (!piece.empty()) out.push_back(std::move(piece));
        start = cut + 1;
    }
    return out;
}

bool spans_full_turn(double start, double end) {
    // The difference is signed, so a sweep from 2π down to 0 does not count as a full turn.
    return std::abs(end - start - 2.0 * std::numbers::pi) < kFullTurnTolerance;
}

}  // namespace velorim::plot
