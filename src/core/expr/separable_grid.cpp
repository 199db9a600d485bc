#include "core/expr/separable_grid.h"

#include "core/expr/axis_dependence.h"
#include "base/parallel_for.h"

#include <algorithm>
#include <cstring>

namespace velorim::expr {

namespace {

// No block of samples crosses the end of a row; shorter rows would leave blocks too short for
// the work of starting one to pay.
constexpr std::size_t kShortestRow = 64;

bool has_axis(const AxisPlan& plan, std::uint8_t axis) {
    return std::find(plan.axes.begin(), plan.axes.end(), axis) != plan.axes.end();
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

class SeparableRun {
public:
    SeparableRun(const Program& program, std::span<const InputArray> inputs, std::optional<std::uint32_t> x_input,
                 std::optional<std::uint32_t> y_input, const Value& x, const Value& y)
        : plan_(plan_axes(program, x_input, y_input)), rows_(x.shape[0]), cols_(x.shape[1]), x_(x.re.data()),
          y_(y.re.data()), y_input_(y_input), check_x_(has_axis(plan_, kOnX)), check_y_(has_axis(plan_, kOnY)),
          full_(program, inputs) {}

    bool worthwhile(const Program& program) const {
        return plan_.worthwhile || plan_.axes[program.code.size() - 1] != kOnBoth;
    }

    Value run(const Program& program, std::span<const InputArray> inputs, const std::vector<std::size_t>& shape) {
        // Along x the first row is where the x input starts; along y the first column is gathered.
        std::vector<InputArray> y_inputs(inputs.begin(), inputs.end());
        std::vector<double> first_column(rows_);
        for (std::size_t r = 0; r < rows_; ++r) first_column[r] = y_[r * cols_];
        if (y_input_) y_inputs[*y_input_] = InputArray{first_column.data(), nullptr};
        const auto last = static_cast<std::uint32_t>(program.code.size() - 1);
        std::vector<Value> exported;
        std::vector<InputArray> grid_inputs(inputs.begin(), inputs.end());
        if (plan_.axes[last] != kOnBoth) {
            one_axis_result_ = axis_values(program, plan_, last, inputs, y_inputs, rows_, cols_);
        } else {
            exported.reserve(plan_.exported.size());
            for (const std::uint32_t k : plan_.exported) {
                const Value& v = exported.emplace_back(axis_values(program, plan_, k, inputs, y_inputs, rows_, cols_));
                const Spread spread = plan_.axes[k] == kOnX ? Spread::PerColumn : Spread::PerRow;
                grid_inputs.push_back(InputArray{v.re.data(), v.is_complex() ? v.im.data() : nullptr, spread, cols_});
            }
            grid_program_ = grid_program(program, plan_, static_cast<std::uint32_t>(inputs.size()));
            grid_.emplace(grid_program_, grid_inputs);
        }

        const std::size_t count = rows_ * cols_;
        Value out{shape, Samples(count), {}};
        if (program.result.complex) out.im.assign(count, 0.0);  // as a sample-by-sample run leaves it
        out_re_ = out.re.data();
        out_im_ = program.result.complex ? out.im.data() : nullptr;
        // Pieces of whole rows, about as long as a sample-by-sample run's; each piece checks its
        // own rows, so the check is spread over the threads as well.
        const std::size_t piece = parallel_piece_length(count);
        if (piece == 0) {
            run_rows(0, rows_);
        } else {
            const std::size_t per_piece = std::max<std::size_t>(1, piece / cols_);
            numerics::parallel_for((rows_ + per_piece - 1) / per_piece, [&](std::size_t piece) {
                run_rows(piece * per_piece, std::min(rows_, (piece + 1) * per_piece));
            });
        }
        return out;
    }

private:
    AxisPlan plan_;
    std::size_t rows_, cols_;
    const double* x_;
    const double* y_;
    std::optional<std::uint32_t> y_input_;
    bool check_x_, check_y_;
    SampleRanges full_;
    Program grid_program_;
    std::optional<SampleRanges> grid_;
    Value one_axis_result_;
    double* out_re_ = nullptr;
    double* out_im_ = nullptr;

    // Row r of x is x's first row, and row r of y one value (it equals itself shifted by one).
    bool row_fits(std::size_t r) const {
        const double* y_row = y_ + r * cols_;
        return (!check_x_ || std::memcmp(x_ + r * cols_, x_, cols_ * sizeof(double)) == 0) &&
               (!check_y_ || std::memcmp(y_row, y_row + 1, (cols_ - 1) * sizeof(double)) == 0);
    }

    // Rows [begin, end), each run of rows that fit the meshgrid from the per-axis values, the
    // others sample by sample.
    void run_rows(std::size_t begin, std::size_t end) const {
        bool fits = row_fits(begin);
        for (std::size_t r = begin; r < end;) {
            std::size_t next = r + 1;
            bool next_fits = fits;
            while (next < end && (next_fits = row_fits(next)) == fits) ++next;
            const std::size_t from = r * cols_, to = next * cols_;
            if (!fits) {
                full_.run(from, to, out_re_, out_im_);
            } else if (grid_) {
                grid_->run(from, to, out_re_, out_im_);
            } else {
                spread(r, next);
            }
            r = next;
            fits = next_fits;
        }
    }

    // The one-axis result over rows [begin, end).
    void spread(std::size_t begin, std::size_t end) const {
        const Value& along = one_axis_result_;
        const bool on_x = plan_.axes.back() == kOnX;
        for (std::size_t r = begin; r < end; ++r) {
            double* re = out_re_ + r * cols_;
            double* im = out_im_ ? out_im_ + r * cols_ : nullptr;
            if (on_x) {
                std::copy(along.re.begin(), along.re.end(), re);
                if (im) std::copy(along.im.begin(), along.im.end(), im);
            } else {
                std::fill(re, re + cols_, along.re[r]);
                if (im) std::fill(im, im + cols_, along.im[r]);
            }
        }
    }
};

}  // namespace

std::optional<Value> run_on_separable_grid(const Program& program, std::span<const InputArray> inputs,
                                           std::optional<std::uint32_t> x_input, std::optional<std::uint32_t> y_input,
                                           const Value& x, const Value& y, const std::vector<std::size_t>& shape) {
    if (program.result.kind != OperandKind::Register) return std::nullopt;
    if (x.shape.size() != 2 || x.shape != y.shape || x.is_complex() || y.is_complex()) return std::nullopt;
    if (x.shape[0] < 2 || x.shape[1] < kShortestRow || x.size() != x.shape[0] * x.shape[1]) return std::nullopt;
    SeparableRun run(program, inputs, x_input, y_input, x, y);
    if (!run.worthwhile(program)) return std::nullopt;
    return run.run(program, inputs, shape);
}

}  // namespace velorim::expr
