#pragma once
// Comma-separated text as the program's CSV exports write it: numbers with a decimal point in
// the shortest form that reads back exactly, fields quoted only when they must be.
#include <string>

namespace velorim {

std::string csv_number(double value);  // NaN: empty; infinities: "inf", "-inf"
// A field of a comma-separated line, quoted when it holds a comma, a quote or a line break.
std::string csv_field(const std::string& text);

}  // namespace velorim
