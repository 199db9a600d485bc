#include "core/expr/program_runner.h"

#include "base/parallel_for.h"
#include "base/worker_pool.h"
#include "core/expr/block_kernels.h"
#include "core/expr/scalar_ops.h"
#include "core/vector_math/stream_store.h"

#include <algorithm>
#include <complex>

namespace velorim::expr {

namespace {

// A few hundred doubles: every register of a block stays in the first-level cache.
constexpr std::size_t kBlock = 256;
// Arrays this long are cut into pieces run on the shared workers; shorter ones stay on the
// calling thread, where bringing in the workers would cost more than it saves. A piece is at
// least kMinPiece samples, a few microseconds of work, so that even 1e5 samples spread over the
// workers that are awake; longer arrays give each thread about kPiecesPerThread pieces, long
// enough for the memory prefetchers to follow one stream. Pieces start on block boundaries and
// every element is computed by the same instructions wherever it falls, so the values never
// depend on the number of threads or on the cut.
constexpr std::size_t kParallelFrom = std::size_t{1} << 15;
constexpr std::size_t kMinPiece = std::size_t{1} << 12;
constexpr std::size_t kPiecesPerThread = 8;

// Results this long are streamed past the caches when this many threads write them: the memory
// is then the limit, and a streamed store saves the read of the line it fills (sin(x) on 1e7
// samples on 15 threads: 1.37 ms instead of 1.87). On one or two threads the plain stores are as
// fast or faster.
constexpr std::size_t kStreamFrom = std::size_t{1} << 21;
constexpr std::size_t kStreamFromThreads = 4;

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
    BlockRunner(const Program& program, std::span<const InputArray> inputs,
                const std::vector<std::complex<double>>& scalars)
        : program_(program), inputs_(inputs), scalars_(scalars), registers_(take_scratch()) {
        // Registers are written before they are read: growing without clearing is enough.
        // One more than the program's: the staging block of a streamed result.
        registers_.resize(std::max(registers_.size(), (std::size_t{program.register_count} + 1) * 2 * kBlock));
        for (const InputArray& a : inputs) {
            if (a.spread != Spread::None) row_length_ = a.cols;
        }
    }
    ~BlockRunner() { spare_scratch().push_back(std::move(registers_)); }
    BlockRunner(const BlockRunner&) = delete;
    BlockRunner& operator=(const BlockRunner&) = delete;

    // Writes elements [begin, end) of the result; `out_im` may be null when the result is real.
    // `stream`: the real part goes out past the caches (see stream_store.h).
    void run(std::size_t begin, std::size_t end, double* out_re, double* out_im, bool stream = false) {
        double* staging = reg_re(program_.register_count);
        for (std::size_t start = begin, len = 0; start < end; start += len) {
            len = std::min(kBlock, end - start);
            if (row_length_ != 0) len = std::min(len, row_length_ - start % row_length_);
            for (std::size_t k = 0; k < program_.code.size(); ++k) {
                const Instruction& in = program_.code[k];
                const bool last = k + 1 == program_.code.size();
                double* dst_re = last ? (stream ? staging : out_re + start) : reg_re(in.dst);
                double* dst_im = last ? (out_im ? out_im + start : nullptr) : reg_im(in.dst);
                execute(in, start, len, dst_re, dst_im);
            }
            if (stream) vector_math::stream_copy(staging, out_re + start, len);
        }
        if (stream) vector_math::stream_fence();
    }

    Source source(const Operand& o, std::size_t start) {
        switch (o.kind) {
            case OperandKind::Scalar: return Source{nullptr, nullptr, scalars_[o.index]};
            case OperandKind::Input: {
                const InputArray& a = inputs_[o.index];
                if (a.spread == Spread::PerColumn) {
                    const std::size_t col = start % a.cols;
                    return Source{a.re + col, a.im ? a.im + col : nullptr, {}};
                }
                if (a.spread == Spread::PerRow) {
                    const std::size_t row = start / a.cols;
                    return Source{nullptr, nullptr, {a.re[row], a.im ? a.im[row] : 0.0}};
                }
                return Source{a.re + start, a.im ? a.im + start : nullptr, {}};
            }
            case OperandKind::Register: break;
        }
        return Source{reg_re(o.index), o.complex ? reg_im(o.index) : nullptr, {}};
    }

private:
    const Program& program_;
    std::span<const InputArray> inputs_;
    const std::vector<std::complex<double>>& scalars_;
    std::vector<double> registers_;
    // With inputs spread over a grid no block crosses the end of a row: in a block a value per
    // column is a stretch of its array and a value per row is a single number.
    std::size_t row_length_ = 0;

    // Register storage kept by each thread between pieces: allocating and zero-filling it for
    // every piece of 4096 samples cost a tenth of a piece's arithmetic.
    static std::vector<std::vector<double>>& spare_scratch() {
        thread_local std::vector<std::vector<double>> spare;
        return spare;
    }
    static std::vector<double> take_scratch() {
        auto& spare = spare_scratch();
        if (spare.empty()) return {};
        std::vector<double> scratch = std::move(spare.back());
        spare.pop_back();
        return scratch;
    }

    double* reg_re(std::uint32_t r) { return registers_.data() + std::size_t{r} * 2 * kBlock; }
    double* reg_im(std::uint32_t r) { return reg_re(r) + kBlock; }

    void execute(const Instruction& in, std::size_t start, std::size_t len, double* dst_re, double* dst_im) {
        // The common case reads its operands directly: an array of four Sources is zero-filled
        // with a string store whose start-up costs as much as a short block's arithmetic.
        if (!in.complex && has_block_kernel(in.op)) {
            const Source a = source(in.args[0], start);
            if (in.arg_count == 1) {
                block_unary(in.op, a.re, dst_re, len);
            } else {
                const Source b = source(in.args[1], start);
                block_binary(in.op, a.re, a.scalar.real(), b.re, b.scalar.real(), dst_re, len);
            }
            return;
        }
        Source args[4];
        for (std::size_t k = 0; k < in.arg_count; ++k) args[k] = source(in.args[k], start);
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

// Elements [0, count) of the program's array result.
void run_elements(const Program& program, std::span<const InputArray> inputs,
                  const std::vector<std::complex<double>>& scalars, std::size_t count, double* out_re, double* out_im) {
    const std::size_t piece_size = parallel_piece_length(count);
    if (piece_size == 0) {
        BlockRunner(program, inputs, scalars).run(0, count, out_re, out_im);
        return;
    }
    const std::size_t pieces = (count + piece_size - 1) / piece_size;
    const bool stream = count >= kStreamFrom && numerics::parallel_width() >= kStreamFromThreads;
    numerics::parallel_for(pieces, [&](std::size_t piece) {
        const std::size_t begin = piece * piece_size;
        BlockRunner(program, inputs, scalars).run(begin, std::min(count, begin + piece_size), out_re, out_im, stream);
    });
}

}  // namespace

std::size_t parallel_piece_length(std::size_t count) {
    if (count < kParallelFrom) return 0;
    const std::size_t even = count / (numerics::parallel_width() * kPiecesPerThread);
    return std::max(kMinPiece, (even + kBlock - 1) / kBlock * kBlock);
}

Value run_program(const Program& program, std::span<const InputArray> inputs, std::size_t count,
                  const std::vector<std::size_t>& shape, std::span<const double> slot_values) {
    const std::vector<std::complex<double>> scalars = scalar_table(program, slot_values);
    const Operand& result = program.result;
    if (result.kind == OperandKind::Scalar) {
        const std::complex<double> v = scalars[result.index];
        return result.complex ? Value::complex_scalar(v) : Value::scalar(v.real());
    }
    Value out{shape, Samples(count), {}};
    if (result.complex) out.im.assign(count, 0.0);  // some complex operations leave the imaginary part unwritten
    if (result.kind == OperandKind::Input) {
        const InputArray& a = inputs[result.index];
        std::copy(a.re, a.re + count, out.re.begin());
        if (a.im) std::copy(a.im, a.im + count, out.im.begin());
        return out;
    }
    run_elements(program, inputs, scalars, count, out.re.data(), result.complex ? out.im.data() : nullptr);
    return out;
}

SampleRanges::SampleRanges(const Program& program, std::span<const InputArray> inputs)
    : program_(program), inputs_(inputs), scalars_(scalar_table(program, {})) {}

void SampleRanges::run(std::size_t begin, std::size_t end, double* out_re, double* out_im) const {
    BlockRunner(program_, inputs_, scalars_).run(begin, end, out_re, out_im);
}

void run_program_real(const Program& program, std::span<const InputArray> inputs, std::span<double> out,
                      std::span<const double> slot_values) {
    const std::vector<std::complex<double>> scalars = scalar_table(program, slot_values);
    const Operand& result = program.result;
    if (result.kind == OperandKind::Scalar) {
        std::fill(out.begin(), out.end(), scalars[result.index].real());
    } else if (result.kind == OperandKind::Input) {
        std::copy(inputs[result.index].re, inputs[result.index].re + out.size(), out.begin());
    } else {
        run_elements(program, inputs, scalars, out.size(), out.data(), nullptr);
    }
}

}  // namespace velorim::expr
