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
    if (!std::isfinite(value)) return format_general(value);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return decimal_comma(std::string(buffer, result.ptr));
}

std::string csv_number(double value) {
    if (std::isnan(value)) return {};
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace velorim::experimental
