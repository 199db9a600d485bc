#pragma once
// The one trailing key "velorim" of a project file: everything the 41 standard keys cannot hold,
// in named parts ("controls", "annotations", "view", ...). The standard keys keep their order and
// bytes; the key follows them. Each part is one writer and one reader supplied by the workspace,
// so a new kind of saved state is one more part. A file without the key, or with a malformed
// part, loads the rest as before; the malformed parts are named in one message.
#include "core/project/project_file.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velorim::ui::project {

// The window's own project helpers, beside the core's project file module.
using namespace velorim::project;

inline constexpr std::string_view EXTRAS_KEY = "velorim";

struct ExtraPart {
    std::string name;
    // The part's value; null leaves the part out of the file.
    std::function<Json()> write;
    // Applies a value read from a file. Throws (velorim::Error with the reason) when the value is
    // malformed; what it applied before throwing stays applied.
    std::function<void(const Json&)> apply;
};

// Appends the "velorim" key, holding every part whose writer gives a value, after the keys
// `project` already holds.
void add_extras(Json& project, const std::vector<ExtraPart>& parts);

// Applies the parts found under the "velorim" key of `project`, in the order of `parts`; parts
// the file lacks and parts this workspace does not know are skipped. The message naming every
// malformed part, or empty when nothing was malformed.
std::string apply_extras(const Json& project, const std::vector<ExtraPart>& parts);

}  // namespace velorim::ui::project
