#pragma once
// Numbers as the fit report shows them, in the Brazilian way (decimal comma); its CSV files
// write them with base/csv_text.h.
#include <string>

namespace velorim::experimental {

std::string decimal_comma(std::string text);
std::string shown_exponent(double value, int decimals);  // %.{decimals}e with a decimal comma
std::string shown_fixed(double value, int decimals);     // %.{decimals}f with a decimal comma
std::string shown_significant(double value, int digits); // %.{digits}g with a decimal comma

}  // namespace velorim::experimental
