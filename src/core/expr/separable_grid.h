#pragma once
// Evaluation over a meshgrid, where x repeats down the columns and y along the rows: what depends
// on x alone is computed once per column, what depends on y alone once per row, and only the rest
// over every sample. Each value is computed by the same kernels as in a sample-by-sample run, so
// the result is the same to the bit.
#include "core/expr/program.h"
#include "core/expr/program_runner.h"
#include "core/expr/value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velorim::expr {

// The program's value over the grids x and y (rows × cols, both real), or nothing when the
// program has nothing worth computing per axis or the grids are too narrow (then the caller runs
// it sample by sample). A row of the grid whose x is not x's first row, or whose y is not one
// value, bit for bit, is computed sample by sample. `x_input` and `y_input` are the inputs bound
// to x and y, if the program reads them.
std::optional<Value> run_on_separable_grid(const Program& program, std::span<const InputArray> inputs,
                                           std::optional<std::uint32_t> x_input, std::optional<std::uint32_t> y_input,
                                           const Value& x, const Value& y, const std::vector<std::size_t>& shape);

}  // namespace velorim::expr
