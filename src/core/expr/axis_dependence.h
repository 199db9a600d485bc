#pragma once
// Which grid axes each block instruction of a Program depends on, and the programs that compute
// the one-axis values once per axis and the rest over the grid from them.
#include "core/expr/program.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace velorim::expr {

enum Axes : std::uint8_t { kOnX = 1, kOnY = 2, kOnBoth = kOnX | kOnY };

struct AxisPlan {
    std::vector<std::uint8_t> axes;                   // per instruction of Program::code
    std::vector<std::array<std::int32_t, 4>> writer;  // per argument: the instruction whose register it reads, or -1
    std::vector<std::uint32_t> exported;              // one-axis instructions whose values the grid code reads
    bool worthwhile = false;  // some one-axis work costs more than spreading its values over the grid
};

// x and y are the inputs bound to the two axes; any other input counts as depending on both.
AxisPlan plan_axes(const Program& program, std::optional<std::uint32_t> x_input, std::optional<std::uint32_t> y_input);

// The instructions instruction `last` needs (all on its axis), ending with it, whose value is the result.
Program axis_program(const Program& program, const AxisPlan& plan, std::uint32_t last);

// The instructions that depend on both axes; exported value k is read from input `first_spread + k`.
Program grid_program(const Program& program, const AxisPlan& plan, std::uint32_t first_spread);

}  // namespace velorim::expr
