#pragma once
// printf-style number texts (%.Nf, %.Ne, %g) that never depend on the user's locale.
#include <string>

namespace velorim::experimental {

std::string format_fixed(double value, int decimals);       // %.{decimals}f
std::string format_exponent(double value, int decimals);    // %.{decimals}e
std::string format_general(double value);                   // %g

}  // namespace velorim::experimental
