#include "core/expr/separable_grid.h"

#include "core/expr/axis_dependence.h"

#include <algorithm>
#include <cstring>

namespace velorim::expr {

namespace {

// Over the grid no block of samples crosses the end of a row; shorter rows would leave blocks
// too short for the work of starting one to pay.
constexpr std::size_t kShortestRow = 64;

bool rows_repeat_first(const double* v, std::size_t rows, std::size_t cols) {
    for (std::size_t r = 1; r < rows; ++r) {
        if (std::memcmp(v + r * cols, v, cols * sizeof(double)) != 0) return false;
    }
    return true;
}

// A row holds one value when it equals itself shifted by one element.
bool columns_repeat_first(const double* v, std::size_t rows, std::size_t cols) {
    for (std::size_t r = 0; r < rows; ++r) {
        const double* row = v + r * cols;
        if (std::memcmp(row, row + 1, (cols - 1) * sizeof(double)) != 0) return false;
    }
    return true;
}

// The values of one exported instruction along its axis: `cols` values from the first row of x,
// or `rows` values from the first column of y.
Value axis_values(const Program& program, const AxisPlan& plan, std::uint32_t instruction,
                  std::span<const InputArray> x_inputs, std::span<const InputArray> y_inputs, std::size_t rows,
                  std::size_t cols) {
    const bool on_x = plan.axes[instruction] == kOnX;
    const std::size_t n = on_x ? cols : rows;
    return run_program(axis_program(program, plan, instruction), on_x ? x_inputs : y_inputs, n, {n});
}

// A result that depends on one axis only, repeated over the grid.
Value spread_over_grid(const Value& along, bool on_x, std::size_t rows, std::size_t cols,
                       const std::vector<std::size_t>& shape) {
    Value out{shape, Samples(rows * cols), {}};
    if (along.is_complex()) out.im.resize(rows * cols);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < cols; ++c) {
            const std::size_t from = on_x ? c : r;
            out.re[r * cols + c] = along.re[from];
            if (along.is_complex()) out.im[r * cols + c] = along.im[from];
        }
    }
    return out;
}

}  // namespace

bool is_separable_meshgrid(const Value& x, const Value& y) {
    if (x.shape.size() != 2 || x.shape != y.shape || x.is_complex() || y.is_complex()) return false;
    const std::size_t rows = x.shape[0];
    const std::size_t cols = x.shape[1];
    if (rows < 2 || cols < 2 || x.size() != rows * cols || y.size() != rows * cols) return false;
    return rows_repeat_first(x.re.data(), rows, cols) && columns_repeat_first(y.re.data(), rows, cols);
}

std::optional<Value> run_on_separable_grid(const Program& program, std::span<const InputArray> inputs,
                                           std::optional<std::uint32_t> x_input, std::optional<std::uint32_t> y_input,
                                           const Value& x, const Value& y, const std::vector<std::size_t>& shape) {
    if (program.result.kind != OperandKind::Register) return std::nullopt;
    const AxisPlan plan = plan_axes(program, x_input, y_input);
    const auto last = static_cast<std::uint32_t>(program.code.size() - 1);
    const bool one_axis_result = plan.axes[last] != kOnBoth;
    if (!plan.worthwhile && !one_axis_result) return std::nullopt;
    if (!is_separable_meshgrid(x, y)) return std::nullopt;
    const std::size_t rows = x.shape[0];
    const std::size_t cols = x.shape[1];
    if (cols < kShortestRow) return std::nullopt;

    // Along x the first row is where the x input starts; along y the first column is gathered.
    std::vector<InputArray> y_inputs(inputs.begin(), inputs.end());
    std::vector<double> first_column;
    if (y_input) {
        first_column.resize(rows);
        for (std::size_t r = 0; r < rows; ++r) first_column[r] = y.re[r * cols];
        y_inputs[*y_input] = InputArray{first_column.data(), nullptr};
    }

    if (one_axis_result) {
        const Value along = axis_values(program, plan, last, inputs, y_inputs, rows, cols);
        return spread_over_grid(along, plan.axes[last] == kOnX, rows, cols, shape);
    }
    std::vector<Value> exported;
    exported.reserve(plan.exported.size());
    std::vector<InputArray> grid_inputs(inputs.begin(), inputs.end());
    for (const std::uint32_t k : plan.exported) {
        const Value& v = exported.emplace_back(axis_values(program, plan, k, inputs, y_inputs, rows, cols));
        const Spread spread = plan.axes[k] == kOnX ? Spread::PerColumn : Spread::PerRow;
        grid_inputs.push_back(InputArray{v.re.data(), v.is_complex() ? v.im.data() : nullptr, spread, cols});
    }
    const Program grid = grid_program(program, plan, static_cast<std::uint32_t>(inputs.size()));
    return run_program(grid, grid_inputs, rows * cols, shape);
}

}  // namespace velorim::expr
