/*
 * Evaluates one operation on one element, in real or in complex arithmetic. The block runner calls
 * it for the prologue and for each sample that no block kernel handles, so both paths share these
 * formulas. The caller's complex flag picks one of two switches, and a real result is widened to a
 * complex number so that callers handle a single type. An operation that a switch does not compute
 * ends in an Error.
 */
#include "core/expr/scalar_ops.h"

#include "core/expr/physics_functions.h"
#include "base/error.h"

#include <cmath>

namespace velorim::expr {

namespace {

// Reads args[0] before the switch, so even a one-argument operation needs that entry filled.
// Arguments outside a function's domain raise no Error in the standard math calls: sqrt(-1) gives
// NaN.
double apply_real(Opcode op, const std::complex<double>* args) {
    const double a = args[0].real();
    switch (op) {
        case Opcode::Add: return a + args[1].real();
        case Opcode::Subtract: return a - args[1].real();
        case Opcode::Multiply: return a * args[1].real();
        case Opcode::Divide: return a / args[1].real();
        case Opcode::Power: return std::pow(a, args[1].real());
        case Opcode::Negate: return -a;
        case Opcode::Square: return a * a;
        case Opcode::Cube: return a * a * a;
        case Opcode::Reciprocal: return 1.0 / a;
        case Opcode::Sin: return std::sin(a);
        case Opcode::Cos: return std::cos(a);
        case Opcode::Tan: return std::tan(a);
        case Opcode::Arcsin: return std::asin(a);
        case Opcode::Arccos: return std::acos(a);
        case Opcode::Arctan: return std::atan(a);
        case Opcode::Sinh: return std::sinh(a);
        case Opcode::Cosh: return std::cosh(a);
        case Opcode::Tanh: return std::tanh(a);
        case Opcode::Exp: return std::exp(a);
        case Opcode::Sqrt: return std::sqrt(a);
        case Opcode::Log: return std::log(a);
        case Opcode::Log10: return std::log10(a);
        case Opcode::Abs: return std::fabs(a);
        case Opcode::Legendre: return legendre(a, args[1].real());
        case Opcode::Bessel: return bessel_j(a, args[1].real());
        // Computed only in complex arithmetic, so a real call falls through to the throw.
        case Opcode::SphHarm: break;
    }
    throw Error("operação desconhecida");
}

// Unlike the real switch, this one has values beyond the real domain: sqrt(-1+0i) is i, not NaN.
std::complex<double> apply_complex(Opcode op, const std::complex<double>* args) {
    const std::complex<double> a = args[0];
    switch (op) {
        case Opcode::Add: return a + args[1];
        case Opcode::Subtract: return a - args[1];
        case Opcode::Multiply: return a * args[1];
        case Opcode::Divide: return a / args[1];
        case Opcode::Power: return std::pow(a, args[1]);
        case Opcode::Negate: return -a;
        case Opcode::Square: return a * a;
        case Opcode::Cube: return a * a * a;
        case Opcode::Reciprocal: return 1.0 / a;
        case Opcode::Sin: return std::sin(a);
        case Opcode::Cos: return std::cos(a);
        case Opcode::Tan: return std::tan(a);
        case Opcode::Arcsin: return std::asin(a);
        case Opcode::Arccos: return std::acos(a);
        case Opcode::Arctan: return std::atan(a);
        case Opcode::Sinh: return std::sinh(a);
        case Opcode::Cosh: return std::cosh(a);
        case Opcode::Tanh: return std::tanh(a);
        case Opcode::Exp: return std::exp(a);
        case Opcode::Sqrt: return std::sqrt(a);
        case Opcode::Log: return std::log(a);
        case Opcode::Log10: return std::log10(a);
        // The modulus is a double, so the imaginary part becomes zero: 3+4i gives 5.
        case Opcode::Abs: return std::abs(a);
        // Imaginary parts of all four arguments are dropped.
        case Opcode::SphHarm: return sph_harm(a.real(), args[1].real(), args[2].real(), args[3].real());
        case Opcode::Legendre:
        case Opcode::Bessel: break;
    }
    throw Error("operação desconhecida");
}

}  // namespace

std::complex<double> apply_scalar(Opcode op, bool complex, const std::complex<double>* args) {
    return complex ? apply_complex(op, args) : std::complex<double>(apply_real(op, args), 0.0);
}

}  // namespace velorim::expr
