/*
 * Applies a function or a power to whole arrays. The public apply and power look up the
 * instruction set chosen for the process and pass it to their detail versions, which call the
 * matching vector routine or loop over libm themselves.
 */
#include "core/vector_math/elementwise.h"

#include "base/cpu_features.h"
#include "core/vector_math/elementwise_paths.h"

#include <cmath>

namespace velorim::vector_math {

namespace {

// The return after the switch is reached only by a value outside the enumerators, which passes v
// through unchanged.
double scalar(Function f, double v) {
    switch (f) {
        case Function::sin: return std::sin(v);
        case Function::cos: return std::cos(v);
        case Function::tan: return std::tan(v);
        case Function::asin: return std::asin(v);
        case Function::acos: return std::acos(v);
        case Function::atan: return std::atan(v);
        case Function::sinh: return std::sinh(v);
        case Function::cosh: return std::cosh(v);
        case Function::tanh: return std::tanh(v);
        case Function::exp: return std::exp(v);
        case Function::log: return std::log(v);
        case Function::log10: return std::log10(v);
        case Function::erf: return std::erf(v);
        case Function::sqrt: return std::sqrt(v);
    }
    return v;
}

}  // namespace

// The local static is initialised once, even when several threads make the first call together.
// The widest set is tested first.
InstructionSet active_instruction_set() {
    static const InstructionSet chosen = numerics::has_avx512f()    ? InstructionSet::avx512
                                         : numerics::has_avx2_fma() ? InstructionSet::avx2
                                                                    : InstructionSet::scalar;
    return chosen;
}

void apply(Function f, const double* in, double* out, std::size_t n) { detail::apply(active_instruction_set(), f, in, out, n); }

void power(const double* base, double base_scalar, const double* exponent, double exponent_scalar, double* out,
           std::size_t n) {
    detail::power(active_instruction_set(), base, base_scalar, exponent, exponent_scalar, out, n);
}

namespace detail {

// The set is taken at its word: the caller must know that the processor has it. The scalar case
// leaves the switch for the loop below.
void apply(InstructionSet set, Function f, const double* in, double* out, std::size_t n) {
    switch (set) {
        case InstructionSet::avx512: return apply_avx512(f, in, out, n);
        case InstructionSet::avx2: return apply_avx2(f, in, out, n);
        case InstructionSet::scalar: break;
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = scalar(f, in[i]);
}

void power(InstructionSet set, const double* base, double base_scalar, const double* exponent, double exponent_scalar,
           double* out, std::size_t n) {
    switch (set) {
        case InstructionSet::avx512: return power_avx512(base, base_scalar, exponent, exponent_scalar, out, n);
        case InstructionSet::avx2: return power_avx2(base, base_scalar, exponent, exponent_scalar, out, n);
        case InstructionSet::scalar: break;
    }
    // Each operand chooses separately between array and scalar: a null base with base_scalar 2 and
    // exponents 1 and 3 gives 2 and 8.
    for (std::size_t i = 0; i < n; ++i) out[i] = std::pow(base ? base[i] : base_scalar, exponent ? exponent[i] : exponent_scalar);
}

}  // namespace detail

}  // namespace velorim::vector_math
