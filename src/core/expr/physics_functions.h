#pragma once
// The special functions of the expression language, one element at a time.
//
// legendre(n, x): P_n(x) by the three-term recurrence, for any real x (the polynomial, also
//   outside [-1, 1]); n truncated toward zero, negative n read as -n-1 (P_{-n-1} = P_n).
//   Degrees above kMaxDegree in size are refused with an error, so that a typed 1e9 cannot hang.
// bessel(v, x): J_v(x) of real order. At negative x an integer order uses the parity
//   J_v(-x) = (-1)^v J_v(x); a non-integer order has no real value there and gives NaN.
//   Orders above kMaxDegree in size are refused too: their series take seconds per point.
// sph_harm(m, n, theta, phi): Y_n^m with theta the azimuthal and phi the polar angle, and the
//   Condon–Shortley phase (-1)^m in P_n^m. m and n truncated toward zero; when |m| > n (which
//   includes every negative n) the associated Legendre function vanishes, so the value is 0.
#include <complex>

namespace velorim::expr {

inline constexpr double kMaxDegree = 10000;

double legendre(double n, double x);
double bessel_j(double v, double x);
std::complex<double> sph_harm(double m, double n, double theta, double phi);

}  // namespace velorim::expr
