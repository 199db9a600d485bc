#pragma once
// The actions `velorim-cli render --action A` runs on the workspace, as the window's buttons run
// them: one row per action. A new action is one more row.
#include "cli_common.h"
#include "render_script.h"

#include <string_view>

namespace velorim::ui {
class PlotUI;
}

namespace velorim::cli {

struct RenderAction {
    const char* name;
    bool experimental_only;
    bool takes_files;
    bool takes_points;
    // A warning after which the action goes on (one unreadable file of a batch) is not a failure.
    bool goes_on_after_warnings;
    // Runs the action to its end (background work included); may add to `result` ("area").
    void (*run)(ui::PlotUI& workspace, const RenderStep& step, Json& result);
};

const std::vector<RenderAction>& render_actions();
const RenderAction* find_render_action(std::string_view name);
// "draw, integral, ..." for messages.
std::string render_action_names();

}  // namespace velorim::cli
