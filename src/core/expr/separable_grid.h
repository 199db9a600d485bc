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

// True when x and y are rows × cols grids (both at least 2) of real numbers, every row of x the
// same as its first and every column of y the same as its first, bit for bit.
bool is_separable_meshgrid(const Value& x, const Value& y);

// The program's value over the grid of x and y, or nothing when the grid is not separable or
// the program has nothing worth computing per axis (then the caller runs it sample by sample).
// `x_input` and `y_input` are the inputs bound to x and y, if the program reads them.
std::optional<Value> run_on_separable_grid(const Program& program, std::span<const InputArray> inputs,
                                           std::optional<std::uint32_t> x_input, std::optional<std::uint32_t> y_input,
                                           const Value& x, const Value& y, const std::vector<std::size_t>& shape);

}  // namespace velorim::expr
