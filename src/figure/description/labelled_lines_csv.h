#pragma once
// The samples of every labelled line of a figure as one CSV table, one row per sample:
// axes index (0-based), the line's label, x, y (and z when a 3D line is among them). Numbers
// in their shortest exact form with a dot; NaN is an empty field, infinities "inf"/"-inf".
#include <string>

namespace velorim::figure {

class Figure;

std::string labelled_lines_csv(const Figure& figure);

}  // namespace velorim::figure
