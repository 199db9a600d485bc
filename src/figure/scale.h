#pragma once
// How an axis maps data to its drawn position: linearly, or by the base-10 logarithm. A log axis
// has no place for zero or negative values; they map to NaN, which breaks a line there.
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace velorim::figure {

enum class Scale { Linear, Log };

inline double to_scaled(Scale s, double v) {
    if (s == Scale::Linear) return v;
    return v > 0.0 ? std::log10(v) : std::numeric_limits<double>::quiet_NaN();
}

inline double from_scaled(Scale s, double t) { return s == Scale::Linear ? t : std::pow(10.0, t); }

// "linear" or "log", the names matplotlib and the figure description use.
inline std::string scale_name(Scale s) { return s == Scale::Log ? "log" : "linear"; }

inline std::optional<Scale> scale_from_name(std::string_view name) {
    if (name == "linear") return Scale::Linear;
    if (name == "log") return Scale::Log;
    return std::nullopt;
}

}  // namespace velorim::figure
