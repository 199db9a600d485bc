#pragma once
// Minor ticks of a linear axis, as matplotlib's AutoMinorLocator places them: the major step
// divided in 5 (steps of 1, 2.5 or 5 times a power of ten) or 4 (others), unlabelled.
#include <vector>

#include "figure/ticks.h"

namespace velorim::figure {

// `located`: the major locator's whole output (ticks beyond the view included).
TickSet linear_minor_ticks(const std::vector<double>& located, double lo, double hi);

}  // namespace velorim::figure
