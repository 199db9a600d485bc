/*
 * Gathers what each part's writer returns into one JSON object on saving, and on loading hands
 * each stored value to the reader of the same name, collecting the readers' exceptions as text.
 */
#include "ui/project_extras.h"

#include <exception>

namespace velorim::ui::project {

namespace {

const char* const MALFORMED_INTRO = "Partes do projeto ignoradas por estarem malformadas:";

}  // namespace

void add_extras(Json& project, const std::vector<ExtraPart>& parts) {
    Json extras = Json::object();
    for (const ExtraPart& part : parts) {
        Json value = part.write();
        if (!value.is_null()) extras[part.name] = std::move(value);
    }
    // Written even when no part gave a value, as an empty object.
    project[std::string(EXTRAS_KEY)] = std::move(extras);
}

std::string apply_extras(const Json& project, const std::vector<ExtraPart>& parts) {
    const auto found = project.find(std::string(EXTRAS_KEY));
    if (found == project.end()) return {};
    if (!found->is_object()) {
        return std::string(MALFORMED_INTRO) + "\n\"" + std::string(EXTRAS_KEY) + "\": esperava um objeto JSON.";
    }
    std::string failures;
    for (const ExtraPart& part : parts) {
        const auto value = found->find(part.name);
        if (value == found->end()) continue;
        try {
            part.apply(*value);
        } catch (const std::exception& e) {
            // The loop goes on after a failure, so later parts are still applied.
            failures += "\n\"" + part.name + "\": " + e.what();
        }
    }
    return failures.empty() ? std::string() : MALFORMED_INTRO + failures;
}

}  // namespace velorim::ui::project
