/*
 * Chooses round tick positions for a view and writes their labels. make_ticks() runs the whole
 * path: locate_ticks() returns multiples of a step that reach past the view, the ones inside are
 * kept, and format_ticks() labels those while taking the decimals from the full list. Offset and
 * power of ten are factored out of the labels into offset_text, so a label alone need not show the
 * tick's value. The functions share no mutable state.
 */
#include "figure/ticks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

namespace velorim::figure {

namespace {

constexpr std::array<double, 10> kStepLadder = {0.1, 0.2, 0.25, 0.5, 1, 2, 2.5, 5, 10, 20};
constexpr int kMaxBins = 9;
constexpr double kEdgeSlop = 1e-10;
constexpr double kVisibleSlop = 1e-10;
constexpr int kSciLow = -5;
constexpr int kSciHigh = 6;
constexpr double kOffsetMinLeading = 1000.0;  // an offset must save at least 4 digits
constexpr double kZeroLabel = 1e-8;
constexpr std::size_t kMaxTicks = 1000;
const char* const kMinus = "\u2212";

std::string with_unicode_minus(std::string s) {
    std::string out;
    for (char c : s) {
        if (c == '-') {
            out += kMinus;
        } else {
            out += c;
        }
    }
    return out;
}

// Compact "%e" text: 1e3, 1.234e5, -2e4.
std::string compact_exponent(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10e", v);
    std::string s(buf);
    const auto epos = s.find('e');
    std::string mant = s.substr(0, epos);
    std::string expo = s.substr(epos + 1);
    if (mant.find('.') != std::string::npos) {
        while (!mant.empty() && mant.back() == '0') mant.pop_back();
        if (!mant.empty() && mant.back() == '.') mant.pop_back();
    }
    const bool neg = !expo.empty() && expo[0] == '-';
    // Drops the sign and leading zeros but keeps the last digit, so "+05" becomes "5" and "+00"
    // becomes "0".
    std::size_t i = (expo[0] == '-' || expo[0] == '+') ? 1 : 0;
    while (i + 1 < expo.size() && expo[i] == '0') ++i;
    return mant + "e" + (neg ? "-" : "") + expo.substr(i);
}

// Tick index at or below x / at or above x, forgiving float noise near a multiple.
double edge_floor(double x, double step, double tol) {
    // With step 1, x = 2.9999999999999 floors to 2 with a remainder within tol of 1, so the index
    // is 3. edge_ceil() likewise keeps 3.0000000000001 at 3 instead of 4.
    const double d = std::floor(x / step);
    const double m = x / step - d;
    return std::abs(m - 1.0) < tol ? d + 1.0 : d;
}
double edge_ceil(double x, double step, double tol) {
    const double d = std::floor(x / step);
    const double m = x / step - d;
    return std::abs(m) < tol ? d : d + 1.0;
}

}  // namespace

// Floor of the exact quotient a / b (not of the rounded one), so 1000.001 over 0.001 stays
// below 1000001 as the real numbers are.
double floor_div(double a, double b) {
    double mod = std::fmod(a, b);
    double div = (a - mod) / b;
    // fmod takes the sign of a, so mixed signs need one step down: for -7 and 2, mod is -1, div is
    // -3, and the result is -4.
    if (mod != 0.0 && ((b < 0.0) != (mod < 0.0))) div -= 1.0;
    double fl = std::floor(div);
    // The division can land just below a whole number; this lifts it back instead of losing one.
    if (div - fl > 0.5) fl += 1.0;
    return fl;
}

int tick_bins(double length_pt, double label_size_pt, bool x_axis) {
    // Room per label is 3 font sizes along x and 2 along y. At 10 pt, a 100 pt y axis gets 5 bins,
    // while a 360 pt x axis gets 12, cut to kMaxBins.
    const double k = (x_axis ? 3.0 : 2.0) * std::max(label_size_pt, 1e-3);
    const double n = std::floor(length_pt / k);
    if (!std::isfinite(n)) {
        return 1;
    }
    return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxBins)));
}

std::vector<double> locate_ticks(double lo, double hi, int nbins) {
    if (lo > hi) std::swap(lo, hi);
    if (!std::isfinite(lo) || !std::isfinite(hi) || nbins < 1) {
        return {};
    }
    if (hi - lo <= 0.0) {
        return {lo};
    }
    const double span = hi - lo;
    const double centre = 0.5 * (lo + hi);
    double offset = 0.0;
    // A view far from zero relative to its span is worked out near zero to keep precision. For
    // 1000 to 1000.5 the offset is 1000, leaving 0 to 0.5.
    if (std::abs(centre) / span >= 100.0) {
        offset = std::copysign(std::pow(10.0, std::floor(std::log10(std::abs(centre)))), centre);
    }
    const double vmin = lo - offset;
    const double vmax = hi - offset;
    const double raw = span / nbins;
    // For 0 to 10 in 9 bins, raw is 1.11 and scale 1, so the first ladder step large enough is 2.
    const double scale = std::pow(10.0, std::floor(std::log10(raw)));
    double tol = kEdgeSlop;
    std::size_t first = kStepLadder.size() - 1;
    for (std::size_t i = 0; i < kStepLadder.size(); ++i) {
        if (kStepLadder[i] * scale >= raw * (1.0 - 1e-12)) {
            first = i;
            break;
        }
    }
    std::vector<double> ticks;
    // Walks from that step towards finer ones until two ticks lie in the view. For 0.9 to 2.1 in
    // one bin, step 2 puts only the tick 2 inside, so step 1 is taken with ticks 0 to 3. If no
    // step succeeds, the finest one's ticks are returned.
    for (std::size_t k = first + 1; k-- > 0;) {
        const double step = kStepLadder[k] * scale;
        if (offset != 0.0) {
            // Removing a large offset leaves rounding noise, so the tolerance grows with offset /
            // step: 1000 over 0.1 gives 1e-8. The cap stays below half a step.
            tol = std::clamp(std::pow(10.0, std::log10(std::abs(offset) / step) - 12.0), 1e-10, 0.4999);
        }
        const double base = std::floor(vmin / step) * step;
        const double low = edge_floor(vmin - base, step, tol);
        const double high = edge_ceil(vmax - base, step, tol);
        ticks.clear();
        for (double i = low; i <= high && ticks.size() < kMaxTicks; i += 1.0) {
            ticks.push_back(i * step + base + offset);
        }
        const auto inside = std::count_if(ticks.begin(), ticks.end(),
                                          [&](double t) { return t >= lo && t <= hi; });
        if (inside >= 2) {
            break;
        }
    }
    return ticks;
}

std::string format_number(double v, int decimals) {
    if (std::abs(v) < kZeroLabel) {
        v = 0.0;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 30), v);
    return with_unicode_minus(buf);
}

TickSet format_ticks(const std::vector<double>& visible, const std::vector<double>& all, double lo,
                     double hi) {
    TickSet out;
    out.values = visible;
    if (visible.empty()) {
        return out;
    }
    if (lo > hi) std::swap(lo, hi);
    // Offset.
    double offset = 0.0;
    const auto [mn, mx] = std::minmax_element(visible.begin(), visible.end());
    // An offset is considered only for differing ticks strictly on one side of zero.
    if (*mn != *mx && !(*mn <= 0.0 && 0.0 <= *mx)) {
        const double a = std::min(std::abs(*mn), std::abs(*mx));
        const double b = std::max(std::abs(*mn), std::abs(*mx));
        const double sign = *mn < 0.0 ? -1.0 : 1.0;
        const int top = static_cast<int>(std::ceil(std::log10(b)));
        auto finest = [&](auto same) {
            int p = top;
            while (p > -400 && same(p - 1)) --p;
            return p;
        };
        // Finds the smallest power of ten at which both ends share their leading digits. For
        // 10000.2 and 10000.8 that is p = 0, so lead is 10000 and becomes the offset.
        int p = finest([&](int q) {
            const double s = std::pow(10.0, q);
            return floor_div(a, s) == floor_div(b, s);
        });
        // Close values on either side of a round number share few digits, so a difference of one
        // is accepted. 9999.5 and 10000.5 stop at p = 5 above, but reach p = 0 here and get the
        // offset 10000.
        if ((b - a) / std::pow(10.0, p) <= 1e-2) {
            p = finest([&](int q) {
                const double s = std::pow(10.0, q);
                return floor_div(b, s) - floor_div(a, s) <= 1.0;
            });
        }
        const double lead = floor_div(b, std::pow(10.0, p));
        if (lead >= kOffsetMinLeading) {
            offset = sign * lead * std::pow(10.0, p);
        }
    }
    // Power of ten.
    int oom = 0;
    {
        double ref = 0.0;
        if (offset != 0.0) {
            ref = hi - lo;
        } else {
            for (double v : visible) ref = std::max(ref, std::abs(v));
        }
        const int e = ref > 0.0 && std::isfinite(ref) ? static_cast<int>(std::floor(std::log10(ref))) : 0;
        // Exponents from -4 to 5 stay in the labels. A largest tick of 2000000 gives oom = 6 and
        // the label 2 beside "1e6".
        if (e <= kSciLow || e >= kSciHigh) {
            oom = e;
        }
    }
    const double scale = std::pow(10.0, oom);
    // Decimals from every located tick.
    std::vector<double> scaled;
    for (double v : (all.size() >= 2 ? all : visible)) scaled.push_back((v - offset) / scale);
    if (scaled.size() < 2) {
        scaled.push_back((lo - offset) / scale);
        scaled.push_back((hi - offset) / scale);
    }
    const auto [smn, smx] = std::minmax_element(scaled.begin(), scaled.end());
    double range = *smx - *smn;
    if (range == 0.0) {
        for (double v : scaled) range = std::max(range, std::abs(v));
    }
    if (range == 0.0 || !std::isfinite(range)) {
        range = 1.0;
    }
    const int m = static_cast<int>(std::floor(std::log10(range)));
    // Starts with spare decimals and drops them while rounding stays within a thousandth of the
    // range's magnitude. For 0, 0.25 and 0.5, d falls from 4 to 1, where 0.25 no longer fits, and
    // the increment after the loop restores 2.
    int d = std::max(0, 3 - m);
    const double thresh = 1e-3 * std::pow(10.0, m);
    while (d >= 0) {
        const double f = std::pow(10.0, d);
        double worst = 0.0;
        for (double v : scaled) worst = std::max(worst, std::abs(v - std::nearbyint(v * f) / f));
        if (worst < thresh) {
            --d;
        } else {
            break;
        }
    }
    ++d;
    for (double v : visible) {
        out.labels.push_back(format_number((v - offset) / scale, d));
    }
    std::string text;
    if (oom != 0) {
        text = "1e" + std::to_string(oom);
    }
    if (offset != 0.0) {
        // A negative offset brings its own minus sign from compact_exponent().
        if (offset > 0.0) text.push_back('+');
        text.append(compact_exponent(offset));
    }
    out.offset_text = with_unicode_minus(text);
    return out;
}

TickSet make_ticks(double lo, double hi, int nbins) {
    if (lo > hi) std::swap(lo, hi);
    const std::vector<double> all = locate_ticks(lo, hi, nbins);
    // Keeps ticks that rounding has pushed just past a view limit; for 0 to 10 the allowance is
    // 1e-9.
    const double slop = kVisibleSlop * (hi - lo);
    std::vector<double> visible;
    for (double t : all) {
        if (t >= lo - slop && t <= hi + slop) visible.push_back(t);
    }
    TickSet out = format_ticks(visible, all, lo, hi);
    out.located = all;
    return out;
}

}  // namespace velorim::figure
