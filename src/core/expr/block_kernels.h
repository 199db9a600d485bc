#pragma once
// Real arithmetic and elementary functions over one block of samples. On processors with
// AVX-512, or else AVX2 and FMA, they run through glibc's vector maths (libmvec, within 4 ulp of
// libm, same NaN and infinity handling); elsewhere through libm one element at a time.
#include "core/expr/opcode.h"

#include <cstddef>

namespace velorim::expr {

bool has_block_kernel(Opcode op);

void block_unary(Opcode op, const double* a, double* out, std::size_t n);

// A null array pointer stands for its scalar, repeated over the block.
void block_binary(Opcode op, const double* a, double a_scalar, const double* b, double b_scalar, double* out,
                  std::size_t n);

// The implementations, exposed so that tests can hold them against each other.
namespace detail {
bool wide_vector_kernels_available();
void wide_vector_unary(Opcode op, const double* a, double* out, std::size_t n);
void wide_vector_binary(Opcode op, const double* a, double a_scalar, const double* b, double b_scalar, double* out,
                        std::size_t n);
bool vector_kernels_available();
void vector_unary(Opcode op, const double* a, double* out, std::size_t n);
void vector_binary(Opcode op, const double* a, double a_scalar, const double* b, double b_scalar, double* out,
                   std::size_t n);
void scalar_unary(Opcode op, const double* a, double* out, std::size_t n);
void scalar_binary(Opcode op, const double* a, double a_scalar, const double* b, double b_scalar, double* out,
                   std::size_t n);
}  // namespace detail

}  // namespace velorim::expr
