/*
 * Converts samples and model parameters between the record's own units and a centred, scaled
 * system, and back again. A static table holds one unit rule per parameter of each model. The
 * roles in a model's row decide whether x or y may be centred, and the samples then supply the
 * centre and scale kept in a FitUnits. That same FitUnits must drive the samples, the starting
 * parameters and the way back, since the two parameter conversions are inverses only under
 * identical units. A model with no row keeps its parameters unchanged.
 */
#include "core/experimental/fitting/fit_units.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace velorim::experimental {

namespace {

// How a parameter changes with the units: p = y_scale^y_power · x_scale^x_power · q for `scaled`;
// the other roles add the centre (or ln x_scale) or, for a power law's amplitude, take the
// exponent from the parameter that follows.
enum class Role { scaled, y_offset, x_location, log_x_location, power_amplitude };

// The powers take effect through unit_factor, which serves the scaled and power_amplitude roles. A
// power amplitude uses y_power but has its x power replaced by the negated exponent; the offset
// and location roles are converted by centre and scale directly.
struct ParamUnit {
    Role role = Role::scaled;
    int y_power = 0;
    int x_power = 0;
};

constexpr ParamUnit kAmplitude{Role::scaled, 1, 0};
constexpr ParamUnit kOffset{Role::y_offset, 1, 0};
constexpr ParamUnit kLocation{Role::x_location, 0, 1};
constexpr ParamUnit kWidth{Role::scaled, 0, 1};
// A rate multiplies x, so it shrinks as the x unit grows: with x_scale 10, a rate of 2 per user
// unit becomes 20 per scaled unit and the product with x is unchanged.
constexpr ParamUnit kRate{Role::scaled, 0, -1};
constexpr ParamUnit kPure{Role::scaled, 0, 0};
constexpr ParamUnit kLogLocation{Role::log_x_location, 0, 0};
constexpr ParamUnit kPowerAmplitude{Role::power_amplitude, 1, 0};

// The coefficient of x^k carries y over x^k. For k = 3 and x_scale 10, the factor from scaled to
// user units is y_scale / 1000.
ParamUnit coefficient_of_power(int k) { return {Role::scaled, 1, -k}; }

// Each row must list its units in the model's parameter order, because the conversions match them
// by index. A power amplitude must stand directly before its exponent.
const std::map<ModelId, std::vector<ParamUnit>>& unit_table() {
    static const std::map<ModelId, std::vector<ParamUnit>> table = {
        {ModelId::linear, {coefficient_of_power(1), kOffset}},
        {ModelId::quadratic, {coefficient_of_power(2), coefficient_of_power(1), kOffset}},
        {ModelId::cubic, {coefficient_of_power(3), coefficient_of_power(2), coefficient_of_power(1), kOffset}},
        {ModelId::quartic,
         {coefficient_of_power(4), coefficient_of_power(3), coefficient_of_power(2), coefficient_of_power(1), kOffset}},
        {ModelId::exp_decay, {kAmplitude, kWidth, kOffset}},
        {ModelId::exp_growth, {kAmplitude, kWidth, kOffset}},
        {ModelId::double_exp, {kAmplitude, kWidth, kAmplitude, kWidth}},
        {ModelId::stretched_exp, {kAmplitude, kWidth, kPure}},
        {ModelId::gaussian, {kAmplitude, kLocation, kWidth}},
        {ModelId::double_gaussian, {kAmplitude, kLocation, kWidth, kAmplitude, kLocation, kWidth}},
        // A·exp(−(ln x − μ)²/(2σ²))/x: μ shifts by ln of the x unit, A carries the 1/x.
        {ModelId::lognormal, {{Role::scaled, 1, 1}, kLogLocation, kPure}},
        {ModelId::lorentzian, {kAmplitude, kLocation, kWidth}},
        {ModelId::double_lorentzian, {kAmplitude, kLocation, kWidth, kAmplitude, kLocation, kWidth}},
        {ModelId::pseudo_voigt, {kAmplitude, kLocation, kWidth, kWidth, kPure}},
        {ModelId::sinusoidal, {kAmplitude, kRate, kPure, kOffset}},
        {ModelId::damped_osc, {kAmplitude, kWidth, kRate, kPure, kOffset}},
        {ModelId::power_law, {kPowerAmplitude, kPure, kOffset}},
        {ModelId::sigmoid, {kAmplitude, kRate, kLocation}},
        {ModelId::tanh_func, {kAmplitude, kRate, kLocation, kOffset}},
        {ModelId::erf_func, {kAmplitude, kRate, kLocation, kOffset}},
        {ModelId::fano, {kAmplitude, kLocation, kWidth, kPure}},
        {ModelId::hill, {kAmplitude, kWidth, kPure}},
        {ModelId::hyperbola, {kAmplitude, kWidth}},
        {ModelId::thermal_lens, {kAmplitude, kPure, kWidth}},
        {ModelId::thermal_lens_offset, {kAmplitude, kPure, kWidth, kOffset}},
    };
    return table;
}

// The pointer refers into the static table, so it stays valid between calls; null means the model
// has no unit map.
const std::vector<ParamUnit>* units_of(ModelId model) {
    const auto it = unit_table().find(model);
    return it == unit_table().end() ? nullptr : &it->second;
}

bool has_role(const std::vector<ParamUnit>& units, Role role) {
    return std::any_of(units.begin(), units.end(), [role](const ParamUnit& u) { return u.role == role; });
}

// The mean, accumulated in units of the largest magnitude so that no sum overflows.
double safe_mean(std::span<const double> v, double largest) {
    // Needs a non-empty span and a positive largest: fit_units_for turns away empty records and
    // centre_and_scale turns away all-zero ones before the division.
    double sum = 0.0;
    for (const double a : v) sum += a / largest;
    return largest * (sum / static_cast<double>(v.size()));
}

// Centre (when asked) and half-range of the values; 0 and 1 when they carry no scale.
std::pair<double, double> centre_and_scale(std::span<const double> v, bool centred) {
    double largest = 0.0;
    for (const double a : v) largest = std::max(largest, std::abs(a));
    if (!(largest > 0.0) || !std::isfinite(largest)) return {0.0, 1.0};
    const double centre = centred ? safe_mean(v, largest) : 0.0;
    double scale = 0.0;
    // The scale is the greatest distance from the centre: samples 2, 4, 6 give centre 4 and scale
    // 2, hence scaled values -1, 0, 1.
    for (const double a : v) scale = std::max(scale, std::abs(a - centre));
    // A constant record has no spread about its mean, so its magnitude serves instead: 5, 5, 5
    // gives centre 5 and scale 5. The same fallback applies when the distance itself overflows.
    // The returned scale therefore stays positive, as the divisions and the logarithm below need.
    if (!(scale > 0.0) || !std::isfinite(scale)) return {centre, largest};
    return {centre, scale};
}

double unit_factor(const ParamUnit& u, const FitUnits& units, double exponent_of_x) {
    // From A·x^b with x = x_scale·u, the amplitude must absorb x_scale^b. With b = 2, x_scale 10
    // and y_scale 5, the factor is 5 · 10^-2 = 0.05.
    const double x_power = u.role == Role::power_amplitude ? -exponent_of_x : static_cast<double>(u.x_power);
    return std::pow(units.y_scale, u.y_power) * std::pow(units.x_scale, x_power);
}

}  // namespace

FitUnits fit_units_for(ModelId model, std::span<const double> x, std::span<const double> y) {
    const auto* units = units_of(model);
    if (!units || x.empty() || y.empty()) return {};
    // An axis is shifted only when some parameter can take up the shift. Centring x for a
    // polynomial, for instance, would mix its coefficients, which a factor per parameter cannot
    // express.
    const auto [x_centre, x_scale] = centre_and_scale(x, has_role(*units, Role::x_location));
    const auto [y_centre, y_scale] = centre_and_scale(y, has_role(*units, Role::y_offset));
    return {x_centre, x_scale, y_centre, y_scale};
}

std::vector<double> to_scaled_x(const FitUnits& units, std::span<const double> x) {
    std::vector<double> u(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) u[i] = (x[i] - units.x_centre) / units.x_scale;
    return u;
}

std::vector<double> to_scaled_y(const FitUnits& units, std::span<const double> y) {
    std::vector<double> v(y.size());
    for (std::size_t i = 0; i < y.size(); ++i) v[i] = (y[i] - units.y_centre) / units.y_scale;
    return v;
}

std::vector<double> to_scaled_params(ModelId model, const FitUnits& units, std::span<const double> params) {
    // Starting from a copy lets parameters beyond the end of the table row pass through unchanged.
    std::vector<double> q(params.begin(), params.end());
    const auto* table = units_of(model);
    if (!table) return q;
    for (std::size_t j = 0; j < q.size() && j < table->size(); ++j) {
        const ParamUnit& u = (*table)[j];
        switch (u.role) {
            case Role::y_offset: q[j] = (params[j] - units.y_centre) / units.y_scale; break;
            case Role::x_location: q[j] = (params[j] - units.x_centre) / units.x_scale; break;
            // Dividing x by x_scale subtracts ln x_scale from ln x: with x_scale 10, a location of
            // 3 becomes about 0.697.
            case Role::log_x_location: q[j] = params[j] - std::log(units.x_scale); break;
            case Role::scaled:
            case Role::power_amplitude:
                q[j] = params[j] / unit_factor(u, units, j + 1 < params.size() ? params[j + 1] : 0.0);
                break;
        }
    }
    return q;
}

std::vector<double> to_user_params(ModelId model, const FitUnits& units, std::span<const double> scaled) {
    std::vector<double> p(scaled.begin(), scaled.end());
    const auto* table = units_of(model);
    if (!table) return p;
    for (std::size_t j = 0; j < p.size() && j < table->size(); ++j) {
        const ParamUnit& u = (*table)[j];
        switch (u.role) {
            case Role::y_offset: p[j] = units.y_centre + units.y_scale * scaled[j]; break;
            case Role::x_location: p[j] = units.x_centre + units.x_scale * scaled[j]; break;
            case Role::log_x_location: p[j] = scaled[j] + std::log(units.x_scale); break;
            case Role::scaled:
            case Role::power_amplitude:
                // The exponent is a pure number with factor 1, so the scaled one equals the user's
                // and this factor matches the one to_scaled_params divided by. Without a following
                // parameter the exponent counts as 0.
                p[j] = scaled[j] * unit_factor(u, units, j + 1 < scaled.size() ? scaled[j + 1] : 0.0);
                break;
        }
    }
    return p;
}

}  // namespace velorim::experimental
