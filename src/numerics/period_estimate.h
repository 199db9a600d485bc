#pragma once
// Fundamental period of an evenly sampled series, in samples and to a fraction of a sample: the
// normalised square-difference function (McLeod and Wyvill's pitch detector) picks the first lag
// that repeats the series nearly as well as the best one, and a least-squares fit of the
// fractional shift that maps the series onto itself refines it.
#include <optional>
#include <span>

namespace velorim::numerics {

// Empty when the series does not repeat within three quarters of its length, holds values that
// are not finite, or is too short to compare with itself.
std::optional<double> fundamental_period(std::span<const double> y);

}  // namespace velorim::numerics
