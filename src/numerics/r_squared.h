#pragma once
// Coefficient of determination of a model against data.
#include <span>

namespace velorim::numerics {

// 1 − SS_res/SS_tot, or 0.0 when the data do not vary (SS_tot = 0). Not-a-number values in the
// model give a not-a-number result. The same for data in any unit, from 1e-300 to 1e300.
double r_squared(std::span<const double> y, std::span<const double> model);

// The same value from the residuals model − y, as a least-squares solver returns them, without
// evaluating the model again.
double r_squared_of_residuals(std::span<const double> y, std::span<const double> residuals);

}  // namespace velorim::numerics
