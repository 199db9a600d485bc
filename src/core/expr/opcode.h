#pragma once
// The operations an evaluation program is made of.
#include <cstdint>

namespace velorim::expr {

enum class Opcode : std::uint8_t {
    // arithmetic
    Add, Subtract, Multiply, Divide, Power, Negate, Square, Cube, Reciprocal,
    // functions of one argument
    Sin, Cos, Tan, Arcsin, Arccos, Arctan, Sinh, Cosh, Tanh, Exp, Sqrt, Log, Log10, Abs,
    // special functions
    Legendre, Bessel, SphHarm,
};

}  // namespace velorim::expr
