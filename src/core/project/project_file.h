#pragma once
// The project file (.vlr): one flat JSON object with the environment and 40 panel settings. This
// module knows the keys, their order and the values written for controls a panel lacks; it
// writes the exact text (ASCII with \uXXXX escapes, two-space indent, no final line end) and
// reads any JSON object leniently. It knows nothing of widgets: the workspace supplies values.
#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace velorim::project {

using Json = nlohmann::ordered_json;

// How a key's control is read and set.
enum class KeyKind { Mode, Text, ParamsBox, Number, Check };

struct ProjectKey {
    std::string_view key;
    std::string_view control;  // panel control name; empty for "mode"
    KeyKind kind;
    // The value written when the panel lacks the control (JSON text).
    std::string_view absent;
};

// The 41 keys in file order.
extern const std::array<ProjectKey, 41> PROJECT_KEYS;
// The order in which a loaded file's keys are applied to the panel (every key but "mode").
extern const std::array<std::string_view, 40> LOAD_ORDER;

const ProjectKey* find_key(std::string_view key);
// The value written for `key` when the panel lacks its control.
Json absent_value(const ProjectKey& key);

// The file text of a project object.
std::string project_text(const Json& project);
// Replaces the project at `path` atomically (see base/atomic_file.h); a text larger than the
// reader accepts is refused before anything is written. Throws velorim::Error on failure.
void write_atomically(const std::string& path, const std::string& text);

// Files larger than this are refused rather than read into memory.
inline constexpr std::size_t MAX_PROJECT_BYTES = 16u * 1024u * 1024u;
// Reads and parses a project file; throws velorim::Error with a Portuguese message when the file
// cannot be read, is not a plain file, is too large, is not JSON, nests too deep or holds no
// JSON object.
Json read_project(const std::string& path);
Json parse_project(std::string_view text);

// Ticked for true, a non-zero number, a non-empty text, array or object.
bool truthy(const Json& value);
// What a single-line entry or text box shows for a value: a text as it is, anything else as
// its JSON text (14.0, true, null).
std::string text_form(const Json& value);

}  // namespace velorim::project
