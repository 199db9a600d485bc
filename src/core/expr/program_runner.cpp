#include "core/expr/program_runner.h"

#include "core/expr/block_kernels.h"
#include "core/expr/scalar_ops.h"

#include <algorithm>
#include <complex>

namespace velorim::expr {

namespace {

// A few hundred doubles: every register of a block stays in the first-level cache.
constexpr std::size_t kBlock = 256;

struct Source {
    const double* re = nullptr;  // null: the scalar below, repeated
    const double* im = nullptr;
    std::complex<double> scalar{};

    std::complex<double> at(std::size_t i) const {
        if (!re) return scalar;
        return {re[i], im ? im[i] : 0.0};
    }
};

std::vector<std::complex<double>> scalar_table(const Program& program, std::span<const double> slot_values) {
    std::vector<std::complex<double>> scalars = program.scalars;
    for (std::size_t k = 0; k < program.slot_scalars.size() && k < slot_values.size(); ++k) {
        scalars[program.slot_scalars[k]] = slot_values[k];
    }
    for (const Instruction& in : program.prologue) {
        std::complex<double> args[4];
        for (std::size_t k = 0; k < in.arg_count; ++k) args[k] = scalars[in.args[k].index];
        scalars[in.dst] = apply_scalar(in.op, in.complex, args);
    }
    return scalars;
}

class BlockRunner {
public:
    BlockRunner(const Program& program, std::span<const InputArray> inputs, std::span<const double> slot_values)
        : program_(program),
          inputs_(inputs),
          scalars_(scalar_table(program, slot_values)),
          registers_(std::size_t{program.register_count} * 2 * kBlock) {}

    const std::vector<std::complex<double>>& scalars() const { return scalars_; }

    // Writes elements [0, count) of the result; `out_im` may be null when the result is real.
    void run(std::size_t count, double* out_re, double* out_im) {
        for (std::size_t start = 0; start < count; start += kBlock) {
            const std::size_t len = std::min(kBlock, count - start);
            for (std::size_t k = 0; k < program_.code.size(); ++k) {
                const Instruction& in = program_.code[k];
                const bool last = k + 1 == program_.code.size();
                double* dst_re = last ? out_re + start : reg_re(in.dst);
                double* dst_im = last ? (out_im ? out_im + start : nullptr) : reg_im(in.dst);
                execute(in, start, len, dst_re, dst_im);
            }
        }
    }

    Source source(const Operand& o, std::size_t start) {
        switch (o.kind) {
            case OperandKind::Scalar: return Source{nullptr, nullptr, scalars_[o.index]};
            case OperandKind::Input: {
                const InputArray& a = inputs_[o.index];
                return Source{a.re + start, a.im ? a.im + start : nullptr, {}};
            }
            case OperandKind::Register: break;
        }
        return Source{reg_re(o.index), o.complex ? reg_im(o.index) : nullptr, {}};
    }

private:
    const Program& program_;
    std::span<const InputArray> inputs_;
    std::vector<std::complex<double>> scalars_;
    std::vector<double> registers_;

    double* reg_re(std::uint32_t r) { return registers_.data() + std::size_t{r} * 2 * kBlock; }
    double* reg_im(std::uint32_t r) { return reg_re(r) + kBlock; }

    void execute(const Instruction& in, std::size_t start, std::size_t len, double* dst_re, double* dst_im) {
        Source args[4];
        for (std::size_t k = 0; k < in.arg_count; ++k) args[k] = source(in.args[k], start);
        if (!in.complex && has_block_kernel(in.op)) {
            if (in.arg_count == 1) {
                block_unary(in.op, args[0].re, dst_re, len);
            } else {
                block_binary(in.op, args[0].re, args[0].scalar.real(), args[1].re, args[1].scalar.real(), dst_re, len);
            }
            return;
        }
        const bool result_complex = in.complex && in.op != Opcode::Abs;
        std::complex<double> values[4];
        for (std::size_t i = 0; i < len; ++i) {
            for (std::size_t k = 0; k < in.arg_count; ++k) values[k] = args[k].at(i);
            const std::complex<double> r = apply_scalar(in.op, in.complex, values);
            dst_re[i] = r.real();
            if (result_complex && dst_im) dst_im[i] = r.imag();
        }
    }
};

}  // namespace

Value run_program(const Program& program, std::span<const InputArray> inputs, std::size_t count,
                  const std::vector<std::size_t>& shape, std::span<const double> slot_values) {
    BlockRunner runner(program, inputs, slot_values);
    const Operand& result = program.result;
    if (result.kind == OperandKind::Scalar) {
        const std::complex<double> v = runner.scalars()[result.index];
        return result.complex ? Value::complex_scalar(v) : Value::scalar(v.real());
    }
    Value out{shape, std::vector<double>(count), {}};
    if (result.complex) out.im.resize(count);
    if (result.kind == OperandKind::Input) {
        const InputArray& a = inputs[result.index];
        std::copy(a.re, a.re + count, out.re.begin());
        if (a.im) std::copy(a.im, a.im + count, out.im.begin());
        return out;
    }
    runner.run(count, out.re.data(), result.complex ? out.im.data() : nullptr);
    return out;
}

void run_program_real(const Program& program, std::span<const InputArray> inputs, std::span<double> out,
                      std::span<const double> slot_values) {
    BlockRunner runner(program, inputs, slot_values);
    const Operand& result = program.result;
    if (result.kind == OperandKind::Scalar) {
        std::fill(out.begin(), out.end(), runner.scalars()[result.index].real());
    } else if (result.kind == OperandKind::Input) {
        std::copy(inputs[result.index].re, inputs[result.index].re + out.size(), out.begin());
    } else {
        runner.run(out.size(), out.data(), nullptr);
    }
}

}  // namespace velorim::expr
