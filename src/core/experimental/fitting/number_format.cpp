/*
 * Formats numbers through std::to_chars, so the decimal separator is a point whatever the locale.
 */
#include "core/experimental/fitting/number_format.h"

#include <charconv>
#include <cmath>

namespace velorim::experimental {

namespace {

std::string convert(double value, std::chars_format format, int precision) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    // to_chars writes no terminating zero; the end pointer sets the length.
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string format_fixed(double value, int decimals) { return convert(value, std::chars_format::fixed, decimals); }

std::string format_exponent(double value, int decimals) {
    return convert(value, std::chars_format::scientific, decimals);
}

// Six significant digits, not decimals: 1234567 becomes 1.23457e+06, and 0.5 stays 0.5.
std::string format_general(double value) { return convert(value, std::chars_format::general, 6); }

}  // namespace velorim::experimental
