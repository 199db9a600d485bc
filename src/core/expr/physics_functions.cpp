/*
 * Computes the special functions for one element at a time. Each function first turns non-finite
 * orders into NaN, then rejects oversized ones with an Error, and only then converts or computes.
 * That order matters: the casts to integer types need a finite value of limited size.
 */
#include "core/expr/physics_functions.h"
#include "base/excerpt.h"

#include "base/error.h"

#include <boost/math/special_functions/bessel.hpp>
#include <boost/math/special_functions/spherical_harmonic.hpp>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace velorim::expr {

namespace {

// Domain problems become NaN, as in the rest of the language, never an exception.
using QuietPolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>,
    boost::math::policies::promote_double<false>>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Exactly kMaxDegree is still accepted. A NaN would pass, as its comparison is false, so callers
// filter it out beforehand.
void check_degree(const char* function, const char* what, double value) {
    if (std::fabs(value) > kMaxDegree) {
        char text[64];
        std::snprintf(text, sizeof text, "%.6g", value);
        throw Error(std::string(function) + ": " + what + " = " + excerpt(text) + " passa do máximo de " +
                    std::to_string(static_cast<int>(kMaxDegree)));
    }
}

}  // namespace

double legendre(double n, double x) {
    if (!std::isfinite(n)) return kNaN;
    check_degree("legendre", "a ordem n", n);
    long degree = static_cast<long>(std::trunc(n));
    // n = -3 becomes degree 2, while n = -0.5 has already been truncated to 0.
    if (degree < 0) degree = -degree - 1;
    if (degree == 0) return 1.0;
    double previous = 1.0;
    double current = x;
    for (long k = 1; k < degree; ++k) {
        // Each step gets degree k+1 from the two before it. For x = 0.5, k = 1 gives (3*0.5*0.5 -
        // 1)/2 = -0.125, the value for degree 2.
        const double next = ((2.0 * k + 1.0) * x * current - k * previous) / (k + 1.0);
        previous = current;
        current = next;
    }
    return current;
}

double bessel_j(double v, double x) {
    if (!std::isfinite(v) || std::isnan(x)) return kNaN;
    check_degree("bessel", "a ordem v", v);
    // The function decays to 0 in both directions. Being tested before the sign, this also covers
    // minus infinity with a non-integer order.
    if (std::isinf(x)) return 0.0;
    if (x < 0.0) {
        if (v != std::trunc(v)) return kNaN;
        const double value = boost::math::cyl_bessel_j(v, -x, QuietPolicy());
        // fabs makes the parity test work for negative orders: -3 gives 3 mod 2 = 1, so the sign
        // flips.
        return std::fmod(std::fabs(v), 2.0) == 1.0 ? -value : value;
    }
    return boost::math::cyl_bessel_j(v, x, QuietPolicy());
}

std::complex<double> sph_harm(double m, double n, double theta, double phi) {
    if (!std::isfinite(m) || !std::isfinite(n)) return {kNaN, kNaN};
    check_degree("sph_harm", "o grau n", n);
    check_degree("sph_harm", "a ordem m", m);
    const int order = static_cast<int>(std::trunc(m));
    const int degree = static_cast<int>(std::trunc(n));
    // Also returns for every negative degree, since |order| is at least 0; the cast to unsigned
    // below therefore never sees a negative number.
    if (std::abs(order) > degree) return {0.0, 0.0};
    // Boost takes the polar angle before the azimuthal one, hence phi ahead of theta.
    return boost::math::spherical_harmonic(static_cast<unsigned>(degree), order, phi, theta, QuietPolicy());
}

}  // namespace velorim::expr
