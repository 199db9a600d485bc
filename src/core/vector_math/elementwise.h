#pragma once
// Elementary functions over whole arrays, shared by the expression evaluator and the fit models.
// The widest vector maths the processor has runs them (AVX-512, else AVX2 and FMA, else libm
// one element at a time); every path keeps libm's NaN, infinity and signed-zero results and is
// within 4 ulp of it. The choice is made once per process, so a value never depends on the call.
#include <cstddef>

namespace velorim::vector_math {

// sqrt is correctly rounded on every path, as IEEE arithmetic requires of it.
enum class Function { sin, cos, tan, asin, acos, atan, sinh, cosh, tanh, exp, log, log10, erf, sqrt };

enum class InstructionSet { avx512, avx2, scalar };

// The set the functions below use on this processor.
InstructionSet active_instruction_set();

// out[i] = f(in[i]); `out` may be `in`.
void apply(Function f, const double* in, double* out, std::size_t n);

// out[i] = pow(base[i], exponent[i]); a null array stands for its scalar, repeated.
void power(const double* base, double base_scalar, const double* exponent, double exponent_scalar, double* out,
           std::size_t n);

// The implementations, so that tests can hold each against libm.
namespace detail {
void apply(InstructionSet set, Function f, const double* in, double* out, std::size_t n);
void power(InstructionSet set, const double* base, double base_scalar, const double* exponent, double exponent_scalar,
           double* out, std::size_t n);
}  // namespace detail

}  // namespace velorim::vector_math
