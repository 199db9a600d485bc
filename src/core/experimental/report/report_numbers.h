#pragma once
// Numbers as the fit report shows them, in the Brazilian way (decimal comma), and as its CSV
// files write them (decimal point, shortest form that reads back exactly).
#include <string>

namespace velorim::experimental {

std::string decimal_comma(std::string text);
std::string shown_exponent(double value, int decimals);  // %.{decimals}e with a decimal comma
std::string shown_fixed(double value, int decimals);     // %.{decimals}f with a decimal comma
std::string shown_significant(double value, int digits); // %.{digits}g with a decimal comma
std::string csv_number(double value);                    // NaN: empty
// A field of a comma-separated line, quoted when it holds a comma, a quote or a line break.
std::string csv_field(const std::string& text);

}  // namespace velorim::experimental
