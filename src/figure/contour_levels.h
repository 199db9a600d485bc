#pragma once
// Level choice for contour maps ("about N levels" at simple decimal steps) and their labels.
#include <span>
#include <string>
#include <vector>

namespace velorim::figure {

// Multiples of a simple step covering vmin..vmax: one multiple at or below vmin, one at or
// above vmax, and at least min_inside of them inside. steps are the mantissas tried, ascending,
// from 1 to 10.
std::vector<double> nice_multiples(double vmin, double vmax, int bins, std::span<const double> steps,
                                   int min_inside);

// About n levels between zmin and zmax, with one bracketing level below and above when the range
// does not fall on a multiple. A constant range gives the single level zmin; a range without
// finite ends gives none.
std::vector<double> contour_levels(double zmin, double zmax, int n);

// Labels sharing one number of decimals, with the typographic minus sign. Very small or very
// large levels are written with a common power of ten ("1.5e−9").
std::vector<std::string> level_labels(std::span<const double> levels);

}  // namespace velorim::figure
