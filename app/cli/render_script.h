#pragma once
// What `velorim-cli render` was asked to do, read from its command line: the project, the data
// file and the exports, and the panel settings and actions in the order given (a --set after an
// action changes the panel before the next action; --files and --points belong to the action
// before them).
#include "cli_common.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velorim::cli {

struct RenderStep {
    // A --set NAME=VALUE (action empty) or an --action with what belongs to it.
    std::string set_name;
    std::string set_value;
    std::string action;
    std::vector<std::string> files;
    std::vector<std::pair<double, double>> points;
    bool has_points = false;

    bool is_action() const { return !action.empty(); }
};

struct RenderScript {
    std::string project;
    std::optional<std::string> data, x, y;
    std::optional<std::string> out, figure_json, save_project;
    // Holds at least one action: "draw" at the end when none was asked for.
    std::vector<RenderStep> steps;
};

// "x1,y1;x2,y2;…" as data points.
std::vector<std::pair<double, double>> parse_points(const std::string& text);
// UsageErrors for options in the wrong place (--files before any action, --x without data, ...).
RenderScript read_render_script(const CliArgs& args);

}  // namespace velorim::cli
