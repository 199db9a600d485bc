/*
 * Formats numbers and text as CSV fields; to_chars ignores the locale, so the decimal mark stays a
 * point.
 */
#include "base/csv_text.h"

#include <charconv>
#include <cmath>

namespace velorim {

std::string csv_number(double value) {
    if (std::isnan(value)) return {};
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // The longest results, such as -2.2250738585072014e-308, take 24 characters, so 32 suffice.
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

}  // namespace velorim
