// The trailing "velorim" key of a project file, apart from any panel.
#include "base/error.h"
#include "ui/project_extras.h"

#include <gtest/gtest.h>

namespace velorim::ui::project {
namespace {

// A part that records what it was given and refuses anything but an object.
struct RecordingPart {
    std::string name;
    Json written;
    std::vector<Json> applied;

    ExtraPart part() {
        return {name, [this] { return written; },
                [this](const Json& value) {
                    if (!value.is_object()) throw Error("esperava um objeto JSON.");
                    applied.push_back(value);
                }};
    }
};

TEST(ProjectExtras, TheKeyFollowsTheStandardKeysAndHoldsOnlyPartsWithAValue) {
    Json project = Json::object();
    project["mode"] = "theoretical";
    project["exp_color"] = "";
    RecordingPart controls{"controls", Json{{"show_legend", 1}}, {}};
    RecordingPart empty{"view", Json(), {}};
    add_extras(project, {controls.part(), empty.part()});
    EXPECT_EQ(project_text(project),
              "{\n  \"mode\": \"theoretical\",\n  \"exp_color\": \"\",\n  \"velorim\": {\n    \"controls\": {\n"
              "      \"show_legend\": 1\n    }\n  }\n}");
}

TEST(ProjectExtras, AMalformedPartIsNamedOnceAndTheOthersApply) {
    struct Case {
        const char* file;
        std::size_t controls_applied;
        std::size_t view_applied;
        std::vector<std::string> named;  // parts the message must name; none: no message
    };
    const std::vector<Case> cases{
        {R"({"title": "t"})", 0, 0, {}},
        {R"({"velorim": {}})", 0, 0, {}},
        {R"({"velorim": {"controls": {"a": 1}, "view": {"xscale": "log"}}})", 1, 1, {}},
        {R"({"velorim": {"desconhecida": 3, "view": {}}})", 0, 1, {}},
        {R"({"velorim": {"controls": [1, 2], "view": {}}})", 0, 1, {"\"controls\""}},
        {R"({"velorim": {"controls": "x", "view": 7}})", 0, 0, {"\"controls\"", "\"view\""}},
        {R"({"velorim": 5})", 0, 0, {"\"velorim\""}},
        {R"({"velorim": null})", 0, 0, {"\"velorim\""}},
    };
    for (const Case& c : cases) {
        RecordingPart controls{"controls", {}, {}};
        RecordingPart view{"view", {}, {}};
        const std::string message = apply_extras(parse_project(c.file), {controls.part(), view.part()});
        EXPECT_EQ(controls.applied.size(), c.controls_applied) << c.file;
        EXPECT_EQ(view.applied.size(), c.view_applied) << c.file;
        EXPECT_EQ(message.empty(), c.named.empty()) << c.file << ": " << message;
        for (const std::string& name : c.named) EXPECT_NE(message.find(name), std::string::npos) << c.file;
        if (!c.named.empty()) {
            EXPECT_EQ(message.find("desconhecida"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace velorim::ui::project
