#pragma once
// Runs a compiled Program over arrays, block by block, so that its temporaries stay in cache.
#include "core/expr/program.h"
#include "core/expr/value.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velorim::expr {

// How an input's elements fall on the samples: one each, or a short array repeated over a grid of
// rows × cols samples, one value per column (sample e reads [e % cols]) or per row ([e / cols]).
enum class Spread : std::uint8_t { None, PerColumn, PerRow };

struct InputArray {
    const double* re = nullptr;
    const double* im = nullptr;  // null for real inputs
    Spread spread = Spread::None;
    std::size_t cols = 0;        // the grid's row length, for a spread input
};

// The samples in each piece when a run over `count` samples is cut for the shared workers (a
// whole number of blocks), or 0 when so few are better run on the calling thread.
std::size_t parallel_piece_length(std::size_t count);

// Every input holds `count` elements; the result has `shape` unless it is a single number.
Value run_program(const Program& program, std::span<const InputArray> inputs, std::size_t count,
                  const std::vector<std::size_t>& shape, std::span<const double> slot_values = {});

// A program made ready to run over ranges of its samples, for callers that cut the samples
// themselves: a range gets the values a whole run gives it. The result must be computed by the
// block code (Program::result a register). Reentrant.
class SampleRanges {
public:
    SampleRanges(const Program& program, std::span<const InputArray> inputs);
    // Elements [begin, end) of the result; `out_im` may be null when the result is real.
    void run(std::size_t begin, std::size_t end, double* out_re, double* out_im) const;

private:
    const Program& program_;
    std::span<const InputArray> inputs_;
    std::vector<std::complex<double>> scalars_;
};

// The real part of the result into `out` (`count` elements); a single number fills it.
void run_program_real(const Program& program, std::span<const InputArray> inputs, std::span<double> out,
                      std::span<const double> slot_values);

}  // namespace velorim::expr
