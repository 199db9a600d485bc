#pragma once
// Runs a compiled Program over arrays, block by block, so that its temporaries stay in cache.
#include "core/expr/program.h"
#include "core/expr/value.h"

#include <cstddef>
#include <span>
#include <vector>

namespace velorim::expr {

struct InputArray {
    const double* re = nullptr;
    const double* im = nullptr;  // null for real inputs
};

// Every input holds `count` elements; the result has `shape` unless it is a single number.
Value run_program(const Program& program, std::span<const InputArray> inputs, std::size_t count,
                  const std::vector<std::size_t>& shape, std::span<const double> slot_values = {});

// The real part of the result into `out` (`count` elements); a single number fills it.
void run_program_real(const Program& program, std::span<const InputArray> inputs, std::span<double> out,
                      std::span<const double> slot_values);

}  // namespace velorim::expr
