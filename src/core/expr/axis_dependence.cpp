/*
 * Splits a program evaluated over an x-y grid so that work depending on one axis need not be
 * repeated at every grid point. plan_axes comes first and records, for each instruction, its axes
 * and the writers of the registers it reads. axis_program then extracts the code for one exported
 * value, and grid_program keeps the two-axis code and reads the exported values as extra inputs.
 * Both need the plan made from the same program, since it refers to instructions by index.
 */
#include "core/expr/axis_dependence.h"

#include <algorithm>

namespace velorim::expr {

namespace {

// About as cheap as reading their operands: over the grid they cost no more than the check that
// the grid is a meshgrid, so a program with only these along an axis runs sample by sample.
const Opcode kCheapOperations[] = {Opcode::Add, Opcode::Subtract, Opcode::Multiply, Opcode::Negate,
                                   Opcode::Square, Opcode::Cube, Opcode::Abs};

bool cheap(const Instruction& in) {
    return !in.complex && std::find(std::begin(kCheapOperations), std::end(kCheapOperations), in.op) != std::end(kCheapOperations);
}

// The absolute value of a complex number is real, so a complex Abs still has a real result.
bool result_complex(const Instruction& in) { return in.complex && in.op != Opcode::Abs; }

// Prologue, scalars and register count are carried over so that copied instructions can keep their
// operand numbers. The caller fills in the code and the result.
Program without_code(const Program& program) {
    Program p;
    p.prologue = program.prologue;
    p.scalars = program.scalars;
    p.slot_scalars = program.slot_scalars;
    p.register_count = program.register_count;
    return p;
}

}  // namespace

// One forward pass suffices because a register must be written before it is read. For sin(x) ·
// cos(y), the sine gets kOnX, the cosine kOnY and the product their union, kOnBoth; the first two
// are exported, and the plan is worthwhile because neither is cheap.
AxisPlan plan_axes(const Program& program, std::optional<std::uint32_t> x_input, std::optional<std::uint32_t> y_input) {
    const std::size_t n = program.code.size();
    AxisPlan plan;
    plan.axes.assign(n, 0);
    plan.writer.assign(n, {-1, -1, -1, -1});
    std::vector<std::int32_t> register_writer(program.register_count, -1);
    std::vector<bool> is_exported(n, false);
    for (std::size_t k = 0; k < n; ++k) {
        const Instruction& in = program.code[k];
        std::uint8_t axes = 0;
        for (std::size_t a = 0; a < in.arg_count; ++a) {
            const Operand& o = in.args[a];
            if (o.kind == OperandKind::Input) {
                // An absent x_input or y_input compares unequal to every index, so it matches no
                // operand.
                axes |= o.index == x_input ? kOnX : o.index == y_input ? kOnY : kOnBoth;
            } else if (o.kind == OperandKind::Register) {
                const std::int32_t w = register_writer[o.index];
                plan.writer[k][a] = w;
                axes |= plan.axes[static_cast<std::size_t>(w)];
            }
        }
        plan.axes[k] = axes;
        // Registers can be reused, so this is updated after the arguments are resolved: an
        // instruction that overwrites its own operand still refers to the earlier writer.
        register_writer[in.dst] = static_cast<std::int32_t>(k);
        if (axes != kOnBoth) {
            plan.worthwhile = plan.worthwhile || !cheap(in);
            continue;
        }
        for (std::size_t a = 0; a < in.arg_count; ++a) {
            const std::int32_t w = plan.writer[k][a];
            // Only values that cross from one-axis code into two-axis code are exported;
            // intermediate one-axis values stay inside their axis program.
            if (w >= 0 && plan.axes[static_cast<std::size_t>(w)] != kOnBoth) is_exported[static_cast<std::size_t>(w)] = true;
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (is_exported[k]) plan.exported.push_back(static_cast<std::uint32_t>(k));
    }
    return plan;
}

Program axis_program(const Program& program, const AxisPlan& plan, std::uint32_t last) {
    std::vector<bool> needed(last + 1, false);
    needed[last] = true;
    // Writers come before their readers, so a single backward sweep marks everything `last`
    // depends on, directly or not.
    for (std::size_t k = last + 1; k-- > 0;) {
        if (!needed[k]) continue;
        for (const std::int32_t w : plan.writer[k]) {
            if (w >= 0) needed[static_cast<std::size_t>(w)] = true;
        }
    }
    Program p = without_code(program);
    for (std::size_t k = 0; k <= last; ++k) {
        if (needed[k]) p.code.push_back(program.code[k]);
    }
    const Instruction& in = program.code[last];
    p.result = Operand{OperandKind::Register, in.dst, result_complex(in)};
    return p;
}

Program grid_program(const Program& program, const AxisPlan& plan, std::uint32_t first_spread) {
    Program p = without_code(program);
    p.result = program.result;
    for (std::size_t k = 0; k < program.code.size(); ++k) {
        if (plan.axes[k] != kOnBoth) continue;
        Instruction in = program.code[k];
        for (std::size_t a = 0; a < in.arg_count; ++a) {
            // Operands written by other two-axis instructions keep their registers; only those
            // from one-axis code are redirected.
            const std::int32_t w = plan.writer[k][a];
            if (w < 0 || plan.axes[static_cast<std::size_t>(w)] == kOnBoth) continue;
            const auto spread = std::find(plan.exported.begin(), plan.exported.end(), static_cast<std::uint32_t>(w));
            // The position in plan.exported sets the input number, so callers must supply the
            // spread values in that order. With first_spread 2 and exported instructions 0 and 1,
            // they are read from inputs 2 and 3.
            const auto index = static_cast<std::uint32_t>(spread - plan.exported.begin());
            in.args[a] = Operand{OperandKind::Input, first_spread + index, in.args[a].complex};
        }
        p.code.push_back(in);
    }
    return p;
}

}  // namespace velorim::expr
