#pragma once
// The units a catalogue fit works in. Data in metres or in nanometres, in counts or in
// megacounts, describe the same curve; the fit sees x and y centred and scaled to order one, so
// its steps, tolerances and guards mean the same in any unit, and the parameters are mapped
// back exactly afterwards.
#include "core/experimental/fitting/models.h"

#include <span>
#include <vector>

namespace velorim::experimental {

// x = x_centre + x_scale·u and y = y_centre + y_scale·v. A centre is 0 unless the model has a
// parameter that absorbs the shift (a location for x, an additive constant for y).
struct FitUnits {
    double x_centre = 0.0;
    double x_scale = 1.0;
    double y_centre = 0.0;
    double y_scale = 1.0;
};

// Models without a known unit map (the full Shen form) get the identity.
FitUnits fit_units_for(ModelId model, std::span<const double> x, std::span<const double> y);

std::vector<double> to_scaled_x(const FitUnits& units, std::span<const double> x);
std::vector<double> to_scaled_y(const FitUnits& units, std::span<const double> y);

// f(u; scaled) = (f(x; params) − y_centre)/y_scale for every sample.
std::vector<double> to_scaled_params(ModelId model, const FitUnits& units, std::span<const double> params);
std::vector<double> to_user_params(ModelId model, const FitUnits& units, std::span<const double> scaled);

}  // namespace velorim::experimental
