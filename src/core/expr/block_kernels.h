#pragma once
// Real arithmetic and elementary functions over one block of samples. The elementary functions
// and powers run through the shared vector maths (core/vector_math: libmvec on AVX-512 or AVX2,
// within 4 ulp of libm, same NaN and infinity handling); arithmetic is exact in any form.
#include "core/expr/opcode.h"

#include <cstddef>

namespace velorim::expr {

bool has_block_kernel(Opcode op);

void block_unary(Opcode op, const double* a, double* out, std::size_t n);

// A null array pointer stands for its scalar, repeated over the block.
void block_binary(Opcode op, const double* a, double a_scalar, const double* b, double b_scalar, double* out,
                  std::size_t n);

}  // namespace velorim::expr
