#pragma once
// An expression compiled for one set of name bindings: a short instruction list run block by
// block over the samples, plus a prologue of scalar instructions that depend on run-time slots.
#include "core/expr/opcode.h"

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

namespace velorim::expr {

enum class OperandKind : std::uint8_t { Scalar, Input, Register };

struct Operand {
    OperandKind kind = OperandKind::Scalar;
    std::uint32_t index = 0;  // into the scalar table, the input arrays or the registers
    bool complex = false;
};

struct Instruction {
    Opcode op;
    bool complex = false;     // computed in complex arithmetic (the result too, except for abs)
    std::uint8_t arg_count = 0;
    std::uint32_t dst = 0;    // a register (block code) or a scalar-table entry (prologue)
    std::array<Operand, 4> args{};
};

struct Program {
    std::vector<Instruction> prologue;
    std::vector<Instruction> code;
    std::vector<std::complex<double>> scalars;  // constants, slot values and prologue results
    std::vector<std::uint32_t> slot_scalars;    // the scalar-table entry of each slot
    std::uint32_t register_count = 0;
    Operand result;
};

}  // namespace velorim::expr
