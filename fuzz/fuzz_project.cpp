// Project files: any bytes are read as a project or refused with a message; what is read is
// written back to text that reads as the same object.
#include "core/project/project_file.h"

#include "base/error.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velorim::project;
    Json project;
    try {
        project = parse_project(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const velorim::Error&) {
        return 0;
    }
    for (const auto& [key, value] : project.items()) {
        (void)truthy(value);
        (void)text_form(value);
    }
    const std::string text = project_text(project);
    for (unsigned char c : text) {
        if (c >= 0x80) std::abort();
    }
    if (parse_project(text) != project) std::abort();
    return 0;
}
