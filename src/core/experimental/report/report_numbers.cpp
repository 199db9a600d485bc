/*
 * Formats fit numbers for display by letting the number_format helpers or std::to_chars write them
 * with a point and then passing the text through decimal_comma.
 */
#include "core/experimental/report/report_numbers.h"

#include "core/experimental/fitting/number_format.h"

#include <charconv>
#include <cmath>

namespace velorim::experimental {

std::string decimal_comma(std::string text) {
    for (char& c : text) {
        if (c == '.') c = ',';
    }
    return text;
}

std::string shown_exponent(double value, int decimals) { return decimal_comma(format_exponent(value, decimals)); }

std::string shown_fixed(double value, int decimals) { return decimal_comma(format_fixed(value, decimals)); }

std::string shown_significant(double value, int digits) {
    // NaN and infinities leave through format_general before the comma replacement. For finite
    // input, 1234.5 with 3 digits becomes 1.23e+03 and then 1,23e+03.
    if (!std::isfinite(value)) return format_general(value);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return decimal_comma(std::string(buffer, result.ptr));
}


}  // namespace velorim::experimental
