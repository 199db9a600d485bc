#pragma once
// What each operation does to one element, real or complex. Used to fold constants, to run the
// prologue, and for the operations that have no block kernel (complex values, special functions).
#include "core/expr/opcode.h"

#include <complex>

namespace velorim::expr {

// `args` holds the operation's arguments; when `complex` is false only their real parts are read
// and the result is real.
std::complex<double> apply_scalar(Opcode op, bool complex, const std::complex<double>* args);

}  // namespace velorim::expr
