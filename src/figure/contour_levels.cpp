/*
 * Picks round level values for a data range and turns them into label text. contour_levels orders
 * the range, settles the constant case itself and leaves the rest to nice_multiples, which chooses
 * a step from a list of mantissas and lists its multiples across the range. level_labels works on
 * any finished list of levels: it first settles one power of ten and one number of decimals for
 * the whole list, then formats each value with them. The functions keep no state between calls.
 */
#include "figure/contour_levels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>

namespace velorim::figure {
namespace {

// Mantissas of the steps contour levels may take: finer than the tick ladder.
constexpr std::array<double, 10> kLevelSteps{1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0};
// A value this close to a multiple of the step, relative to the step, counts as the multiple.
constexpr double kMultipleSlop = 1e-10;
// Beyond these decades a common power of ten is factored out of the labels.
constexpr int kSciLowDecade = -5;
constexpr int kSciHighDecade = 6;
constexpr const char* kMinus = "\u2212";

}  // namespace

std::vector<double> nice_multiples(double vmin, double vmax, int bins, std::span<const double> steps,
                                   int min_inside) {
    if (!std::isfinite(vmin) || !std::isfinite(vmax) || vmax <= vmin || bins < 1 || steps.empty()) return {};
    const double span = vmax - vmin;
    // Far from zero, count relative to a round offset so the multiples keep their precision.
    double offset = 0.0;
    const double centre = 0.5 * (vmin + vmax);
    // With 1000 to 1001 the centre is over 100 spans from zero, so the offset is 1000 and the
    // multiples are counted over 0 to 1.
    if (std::abs(centre) / span >= 100.0)
        offset = std::copysign(std::pow(10.0, std::floor(std::log10(std::abs(centre)))), centre);
    const double lo = vmin - offset, hi = vmax - offset;
    const double raw = span / bins;
    const double scale = std::pow(10.0, std::floor(std::log10(raw)));

    size_t first = steps.size() - 1;
    // The slop lets a step that equals the raw width up to rounding still qualify, instead of
    // jumping to the next mantissa.
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i] * scale >= raw * (1.0 - kMultipleSlop)) {
            first = i;
            break;
        }
    std::vector<double> out;
    // Starts at the chosen step and moves to finer ones until enough multiples fall inside; if
    // even the finest has too few, its list is returned.
    for (size_t i = first + 1; i-- > 0;) {
        const double step = steps[i] * scale;
        // With the slop, a quotient of 2.99999999999 floors to 3, so an end lying on a multiple
        // gains no extra level beyond it.
        const double kmin = std::floor(lo / step + kMultipleSlop);
        const double kmax = std::ceil(hi / step - kMultipleSlop);
        out.clear();
        int inside = 0;
        for (double k = kmin; k <= kmax; k += 1.0) {
            const double v = k * step;
            out.push_back(v + offset);
            if (v >= lo - kMultipleSlop * step && v <= hi + kMultipleSlop * step) ++inside;
        }
        if (inside >= min_inside) break;
    }
    return out;
}

std::vector<double> contour_levels(double zmin, double zmax, int n) {
    if (!std::isfinite(zmin) || !std::isfinite(zmax)) return {};
    if (zmax < zmin) std::swap(zmin, zmax);
    if (zmax - zmin <= 1e-12 * std::max(1.0, std::abs(zmin))) return {zmin};
    // For 0.3 to 9.7 and n = 7 there are 8 bins, a raw width of 1.175 and so a step of 1.5, giving
    // 0, 1.5, ... 9, 10.5.
    std::vector<double> all = nice_multiples(zmin, zmax, std::max(1, n) + 1, kLevelSteps, 1);
    std::vector<double> kept;
    for (size_t i = 0; i < all.size(); ++i) {
        const bool below = all[i] < zmin, above = all[i] > zmax;
        const bool last_below = below && (i + 1 == all.size() || all[i + 1] >= zmin);
        const bool first_above = above && (i == 0 || all[i - 1] <= zmax);
        if ((!below && !above) || last_below || first_above) kept.push_back(all[i]);
    }
    return kept.size() < 3 ? all : kept;
}

std::vector<std::string> level_labels(std::span<const double> levels) {
    std::vector<std::string> out;
    if (levels.empty()) return out;
    double biggest = 0.0, lo = levels.front(), hi = levels.front();
    for (double v : levels) {
        biggest = std::max(biggest, std::abs(v));
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    int decade = biggest > 0.0 ? static_cast<int>(std::floor(std::log10(biggest))) : 0;
    const bool scientific = biggest > 0.0 && (decade <= kSciLowDecade || decade >= kSciHighDecade);
    const double factor = scientific ? std::pow(10.0, decade) : 1.0;

    const double range = (hi - lo) / factor;
    const double ref = range > 0.0 ? range : std::max(biggest / factor, 1.0);
    const int m = static_cast<int>(std::floor(std::log10(ref)));
    const double tol = 1e-3 * std::pow(10.0, m);
    int decimals = std::max(0, 3 - m);
    // Drops decimals while every level survives the rounding within tol. Levels 0, 0.5, 1, 1.5
    // start at 3 decimals and stop at 1, since rounding 0.5 to a whole number is off by 0.5.
    while (decimals > 0) {
        const double unit = std::pow(10.0, decimals - 1);
        bool coarser_ok = true;
        for (double v : levels) {
            const double s = v / factor;
            if (std::abs(std::round(s * unit) / unit - s) >= tol) {
                coarser_ok = false;
                break;
            }
        }
        if (!coarser_ok) break;
        --decimals;
    }
    for (double v : levels) {
        double s = v / factor;
        if (std::abs(s) < 1e-8 * std::max(ref, 1e-300)) s = 0.0;
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, std::abs(s), std::chars_format::fixed, decimals);
        const std::string digits(buf, res.ptr);
        const bool shows_nonzero = digits.find_first_not_of("0.") != std::string::npos;
        std::string text;
        // The sign is added by hand because to_chars writes an ASCII hyphen, and only when a
        // nonzero digit shows, so no label reads as minus zero.
        if (s < 0.0 && shows_nonzero) text.append(kMinus);
        text.append(digits);
        if (scientific) {
            text.push_back('e');
            if (decade < 0) text.append(kMinus);
            text.append(std::to_string(std::abs(decade)));
        }
        out.push_back(std::move(text));
    }
    return out;
}

}  // namespace velorim::figure
