#include "core/expr/block_kernels.h"

#include "core/expr/scalar_ops.h"

#include <complex>

namespace velorim::expr {

namespace {

enum class KernelSet { wide_vector, vector, scalar };

KernelSet kernel_set() {
    static const KernelSet chosen = detail::wide_vector_kernels_available() ? KernelSet::wide_vector
                                    : detail::vector_kernels_available()    ? KernelSet::vector
                                                                            : KernelSet::scalar;
    return chosen;
}

}  // namespace

bool has_block_kernel(Opcode op) {
    return op != Opcode::Legendre && op != Opcode::Bessel && op != Opcode::SphHarm;
}

void block_unary(Opcode op, const double* a, double* out, std::size_t n) {
    switch (kernel_set()) {
        case KernelSet::wide_vector: return detail::wide_vector_unary(op, a, out, n);
        case KernelSet::vector: return detail::vector_unary(op, a, out, n);
        case KernelSet::scalar: return detail::scalar_unary(op, a, out, n);
    }
}

void block_binary(Opcode op, const double* a, double a_scalar, const double* b, double b_scalar, double* out,
                  std::size_t n) {
    switch (kernel_set()) {
        case KernelSet::wide_vector: return detail::wide_vector_binary(op, a, a_scalar, b, b_scalar, out, n);
        case KernelSet::vector: return detail::vector_binary(op, a, a_scalar, b, b_scalar, out, n);
        case KernelSet::scalar: return detail::scalar_binary(op, a, a_scalar, b, b_scalar, out, n);
    }
}

namespace detail {

void scalar_unary(Opcode op, const double* a, double* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::complex<double> arg(a[i], 0.0);
        out[i] = apply_scalar(op, false, &arg).real();
    }
}

void scalar_binary(Opcode op, const double* a, double a_scalar, const double* b, double b_scalar, double* out,
                   std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::complex<double> args[2] = {a ? a[i] : a_scalar, b ? b[i] : b_scalar};
        out[i] = apply_scalar(op, false, args).real();
    }
}

}  // namespace detail

}  // namespace velorim::expr
