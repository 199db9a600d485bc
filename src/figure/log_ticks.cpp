#include "figure/log_ticks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace velorim::figure {

namespace {

constexpr double kBase = 10.0;
constexpr int kMinTicks = 2;
constexpr int kMaxTicks = 9;
constexpr int kMaxMinorDecades = 10;              // wider views get no minor ticks
constexpr std::array<double, 8> kSubs = {2, 3, 4, 5, 6, 7, 8, 9};
constexpr int kFallbackBins = 9;                  // the nice-number locator of a bare axis
constexpr double kLabelSomeDecades = 1.0;         // wider: only decades are labelled
constexpr double kLabelAllDecades = 0.4;          // narrower: every multiple is labelled
constexpr std::array<double, 6> kSomeCoefficients = {1, 2, 3, 4, 6, 10};
constexpr double kVisibleSlop = 1e-10;            // of the view's span in decades
constexpr double kOverlapSlop = 1e-5;             // a minor tick this close to a major one goes
constexpr double kCloseToInteger = 1e-9;
const char* const kMinus = "\u2212";
const char* const kTimes = "\u00d7";

// The logarithm as ln(v)/ln(10), not log10: its rounding (1e9 gives 8.999…) decides how many
// decades matplotlib counts, and with them the stride.
double log_base(double v) { return std::log(v) / std::log(kBase); }

bool close_to_integer(double x) {
    const double r = std::nearbyint(x);
    return std::abs(x - r) <= kCloseToInteger * std::max(std::abs(x), std::abs(r));
}

// Whole decades with a tick strictly inside the view's decade range.
int decade_count(double lo, double hi) {
    return static_cast<int>(std::floor(log_base(hi)) - std::ceil(log_base(lo)));
}

int floor_div_int(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int stride_for(int decades, int numticks) {
    int stride = floor_div_int(decades + 1, numticks) + 1;
    // A stride as wide as the view would leave a single tick.
    if (stride >= decades) stride = std::max(1, decades - 1);
    return stride;
}

// Exponents from one stride below the view to two beyond it.
std::vector<double> decade_exponents(double lo, double hi, int stride) {
    std::vector<double> out;
    const double stop = std::ceil(log_base(hi)) + 2.0 * stride;
    for (double e = std::floor(log_base(lo)) - stride; e < stop; e += stride) out.push_back(e);
    return out;
}

std::vector<double> visible_of(const std::vector<double>& ticks, double lo, double hi) {
    const double a = std::log10(lo), b = std::log10(hi);
    const double slop = kVisibleSlop * (b - a);
    std::vector<double> out;
    for (double t : ticks) {
        const double s = t > 0.0 ? std::log10(t) : NAN;
        if (s >= a - slop && s <= b + slop) out.push_back(t);
    }
    return out;
}

int clip_ticks(int numticks) { return std::clamp(numticks, kMinTicks, kMaxTicks); }

std::string with_minus(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '-') out += kMinus;
        else out += c;
    }
    return out;
}

TickSet labelled(std::vector<double> visible, std::vector<double> located, double lo, double hi) {
    TickSet t;
    const double decades = std::abs(log_base(hi) - log_base(lo));
    for (double v : visible) t.labels.push_back(log_label(v, decades));
    t.values = std::move(visible);
    t.located = std::move(located);
    return t;
}

}  // namespace

std::string log_label(double v, double decades) {
    if (!(v > 0.0) || !std::isfinite(v)) return {};
    const double fx = log_base(v);
    const bool decade = close_to_integer(fx);
    const double exponent = decade ? std::nearbyint(fx) : std::floor(fx);
    const double coefficient = std::nearbyint(std::pow(kBase, fx - exponent));
    bool labelled = true;  // short views label every multiple
    if (decades > kLabelSomeDecades) {
        labelled = decade;
    } else if (decades > kLabelAllDecades) {
        labelled = std::find(kSomeCoefficients.begin(), kSomeCoefficients.end(), coefficient) != kSomeCoefficients.end();
    }
    if (!labelled) return {};
    char buf[64];
    if (decade) {
        std::snprintf(buf, sizeof buf, "10^{%d}", static_cast<int>(exponent));
        return with_minus(buf);
    }
    double mantissa = std::pow(kBase, fx - exponent);
    if (close_to_integer(mantissa)) mantissa = std::nearbyint(mantissa);
    std::snprintf(buf, sizeof buf, "%g", mantissa);
    std::string text = buf;
    std::snprintf(buf, sizeof buf, "10^{%d}", static_cast<int>(exponent));
    return with_minus(text + kTimes + buf);
}

TickSet log_major_ticks(double lo, double hi, int numticks) {
    if (lo > hi) std::swap(lo, hi);
    if (!(lo > 0.0) || !std::isfinite(hi)) return {};
    const int stride = stride_for(decade_count(lo, hi), clip_ticks(numticks));
    std::vector<double> located;
    for (double e : decade_exponents(lo, hi, stride)) located.push_back(std::pow(kBase, e));
    return labelled(visible_of(located, lo, hi), located, lo, hi);
}

TickSet log_minor_ticks(double lo, double hi, int numticks, const std::vector<double>& majors) {
    if (lo > hi) std::swap(lo, hi);
    if (!(lo > 0.0) || !std::isfinite(hi)) return {};
    const int decades = decade_count(lo, hi);
    if (decades > kMaxMinorDecades) return {};
    const int stride = stride_for(decades, clip_ticks(numticks));
    if (stride != 1) return {};
    std::vector<double> located;
    for (double e : decade_exponents(lo, hi, stride)) {
        const double start = std::pow(kBase, e);
        for (double s : kSubs) located.push_back(s * start);
    }
    const auto inside = std::count_if(located.begin(), located.end(), [&](double t) { return t >= lo && t <= hi; });
    // A view within one decade holding at most one multiple: nice numbers say more.
    if (inside <= 1) located = locate_ticks(lo, hi, kFallbackBins);
    const double tol = kOverlapSlop * (std::log10(hi) - std::log10(lo));
    std::vector<double> kept;
    for (double t : located) {
        const double s = t > 0.0 ? std::log10(t) : NAN;
        const bool on_major = std::any_of(majors.begin(), majors.end(),
                                          [&](double m) { return std::abs(std::log10(m) - s) <= tol; });
        if (!on_major) kept.push_back(t);
    }
    std::vector<double> visible = visible_of(kept, lo, hi);
    return labelled(std::move(visible), std::move(kept), lo, hi);
}

}  // namespace velorim::figure
