/*
 * Holds the table of project keys and turns project objects into file text and back. On the way
 * out, project_text renders the object and write_atomically checks the size before anything
 * touches the disk. On the way in, read_project vets the path, reads a bounded number of bytes and
 * hands them to parse_project, which returns nothing but a JSON object. Both directions share
 * MAX_PROJECT_BYTES, so a text that passes the writer's size check also passes the reader's.
 */
#include "core/project/project_file.h"

#include "base/atomic_file.h"
#include "base/error.h"
#include "base/excerpt.h"
#include "base/system_reason.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

namespace velorim::project {

// The last column is JSON text, not a plain value: "\"-10\"" parses to the string -10, while 14
// parses to a number and 2.0 to a floating one. A text default therefore needs its inner quotes.
// Key and control names may differ, as in expression and expression_entry.
const std::array<ProjectKey, 41> PROJECT_KEYS{{
    {"mode", "", KeyKind::Mode, "\"theoretical\""},
    {"graph_type", "graph_type", KeyKind::Text, "\"\""},
    {"expression", "expression_entry", KeyKind::Text, "\"\""},
    {"params_box", "params_box", KeyKind::ParamsBox, "\"\""},
    {"xmin", "xmin", KeyKind::Text, "\"-10\""},
    {"xmax", "xmax", KeyKind::Text, "\"10\""},
    {"ymin", "ymin", KeyKind::Text, "\"-10\""},
    {"ymax", "ymax", KeyKind::Text, "\"10\""},
    {"title", "title_entry", KeyKind::Text, "\"\""},
    {"xlabel", "xlabel_entry", KeyKind::Text, "\"\""},
    {"ylabel", "ylabel_entry", KeyKind::Text, "\"\""},
    {"zlabel", "zlabel_entry", KeyKind::Text, "\"\""},
    {"cmap", "cmap_selector", KeyKind::Text, "\"viridis\""},
    {"font_size", "font_size_slider", KeyKind::Number, "14"},
    {"linewidth", "linewidth_slider", KeyKind::Number, "2.0"},
    {"alpha", "alpha_slider", KeyKind::Number, "0.9"},
    {"alpha_floor", "alpha_floor_slider", KeyKind::Number, "0.85"},
    {"azim", "azim_slider", KeyKind::Number, "250"},
    {"elev", "elev_slider", KeyKind::Number, "30"},
    {"resolution", "resolution_slider", KeyKind::Number, "200"},
    {"dark_mode", "dark_mode", KeyKind::Check, "false"},
    {"show_grid", "show_grid", KeyKind::Check, "false"},
    {"box_style", "box_style", KeyKind::Check, "false"},
    {"overlay_mode", "overlay_mode", KeyKind::Check, "false"},
    {"fix_axis_window", "fix_axis_window", KeyKind::Check, "false"},
    {"show_x_labels", "show_x_labels", KeyKind::Check, "true"},
    {"show_y_labels", "show_y_labels", KeyKind::Check, "true"},
    {"show_z_labels", "show_z_labels", KeyKind::Check, "true"},
    {"norm_type", "norm_type", KeyKind::Text, "\"Nenhuma\""},
    {"fit_type", "fit_type", KeyKind::Text, "\"Nenhum\""},
    {"apply_smooth", "apply_smooth", KeyKind::Check, "false"},
    {"smooth_window", "smooth_window", KeyKind::Number, "11"},
    {"cross_sections", "show_cross_sections", KeyKind::Check, "false"},
    {"cross_count", "cross_section_count", KeyKind::Number, "3"},
    {"cross_positions", "cross_positions", KeyKind::Text, "\"20, 50, 80\""},
    {"style_3d", "axis_3d_style", KeyKind::Text, "\"Cubo Completo\""},
    {"curve_colors", "curve_colors_entry", KeyKind::Text, "\"\""},
    {"exp_line_style", "exp_line_style", KeyKind::Text, "\"Contínua   ────\""},
    {"exp_marker", "exp_marker", KeyKind::Text, "\"Nenhum\""},
    {"exp_marker_size", "exp_marker_size", KeyKind::Number, "6"},
    {"exp_color", "exp_color_entry", KeyKind::Text, "\"\""},
}};

// Grouped by kind, not in file order: texts and the params box come first, then numbers, then
// checks. The count is part of the type, so a name removed without lowering it would leave an
// empty view at the end.
const std::array<std::string_view, 40> LOAD_ORDER{
    "graph_type", "expression", "params_box",
    "xmin", "xmax", "ymin", "ymax", "title", "xlabel", "ylabel", "zlabel",
    "cmap", "style_3d", "norm_type", "fit_type", "cross_positions", "curve_colors", "exp_line_style",
    "exp_marker", "exp_color",
    "font_size", "linewidth", "alpha", "alpha_floor", "azim", "elev", "resolution", "smooth_window",
    "cross_count", "exp_marker_size",
    "dark_mode", "show_grid", "box_style", "overlay_mode", "fix_axis_window", "show_x_labels",
    "show_y_labels", "show_z_labels", "apply_smooth", "cross_sections"};

// The pointer leads into the static table, so the caller must not free it. The match is exact and
// case-sensitive; an unknown key gives null.
const ProjectKey* find_key(std::string_view key) {
    for (const ProjectKey& k : PROJECT_KEYS) {
        if (k.key == key) return &k;
    }
    return nullptr;
}

// A table row whose text is not valid JSON would make this throw the library's own parse error,
// not Error.
Json absent_value(const ProjectKey& key) { return Json::parse(key.absent); }

// The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would throw
// and the save would fail. Keys come out in the order they were inserted, because Json is an
// ordered_json.
std::string project_text(const Json& project) {
    return project.dump(2, ' ', true, Json::error_handler_t::replace);
}

void write_atomically(const std::string& path, const std::string& text) {
    const std::string failure = "Não foi possível gravar o projeto em \"" + excerpt(path) + "\"";
    // What the reader would refuse is not written: the old file stays and the user is told.
    if (text.size() > MAX_PROJECT_BYTES) {
        // The shift by 20 turns bytes into megabytes: 16777216 >> 20 is 16. A text of exactly the
        // limit is still written.
        throw Error(failure + ": o projeto passa de " + std::to_string(MAX_PROJECT_BYTES >> 20) +
                    " MB, o máximo que se pode abrir.");
    }
    write_file_atomically(path, text, failure);
}

namespace {

// Project values are scalars and the extra key holds a few levels of records; a deeper file is
// not a project, and its depth would exhaust the stack of whatever walks it.
constexpr int kMaxNesting = 32;

// Thrown by the parse callback to stop at once. It is unrelated to Json::exception, so the
// library's catch clauses cannot take it for a syntax error.
struct TooDeep {};

}  // namespace

Json parse_project(std::string_view text) {
    // An empty text gives npos as well, so both empty and blank files get this clearer message
    // instead of a parse error.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        throw Error("O arquivo de projeto está vazio.");
    }
    Json value;
    try {
        value = Json::parse(text.begin(), text.end(), [](int depth, Json::parse_event_t event, Json&) {
            // The outermost container arrives with depth 0, so 32 nested levels pass and the
            // opening of the 33rd throws. Returning false instead would only discard that value
            // and let the parser go on descending.
            if (depth >= kMaxNesting && (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)) {
                throw TooDeep{};
            }
            return true;
        });
    } catch (const TooDeep&) {
        throw Error("O arquivo não é um projeto válido (listas ou objetos aninhados em mais de " +
                    std::to_string(kMaxNesting) + " níveis).");
    } catch (const Json::parse_error& e) {
        // parse_error derives from Json::exception, so its clause must stand before the general
        // one or the byte position would be lost.
        throw Error("O arquivo não é um projeto válido (JSON ilegível perto do byte " + std::to_string(e.byte) +
                    ").");
    } catch (const Json::exception&) {
        // Numbers beyond the range of a double end up here.
        throw Error("O arquivo não é um projeto válido (número fora do alcance).");
    }
    // Valid JSON such as [1, 2] or null gets this far and is refused here. Keys and value types
    // are not checked against PROJECT_KEYS.
    if (!value.is_object()) throw Error("O arquivo não é um projeto válido: esperava um objeto JSON.");
    return value;
}

Json read_project(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string quoted = "\"" + excerpt(path) + "\"";
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) throw Error("Não foi possível abrir " + quoted + ": " + system_reason(ec.value()) + ".");
    // Checked before opening, because opening a pipe that has no writer would block. The status
    // follows symbolic links, so a link to a regular file is accepted.
    if (!fs::is_regular_file(status)) throw Error(quoted + " não é um arquivo comum (é uma pasta, um dispositivo ou um pipe).");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("Não foi possível abrir " + quoted + ": " + system_reason(errno) + ".");
    // One byte past the size (or the limit) tells a file that is too large, even one that grows
    // while it is read.
    const std::uintmax_t size = fs::file_size(path, ec);
    // A 100-byte file gets a 101-byte buffer; the read comes up short, gcount gives 100 and the
    // stream is at its end, so the loop below is skipped. If the size is unknown, the buffer
    // starts at one byte and the loop does the rest.
    std::string content(static_cast<std::size_t>(std::min<std::uintmax_t>(ec ? 0 : size, MAX_PROJECT_BYTES)) + 1, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(in.gcount()));
    // Entered only when the buffer was filled completely. It stops at one byte over the limit,
    // which is enough for the size check to refuse the file.
    while (in && content.size() <= MAX_PROJECT_BYTES) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof()) break;
        content += static_cast<char>(c);
    }
    // Only bad() is tested, since a normal read to the end also sets the eof and fail bits.
    if (in.bad()) throw Error("Erro ao ler " + quoted + ".");
    if (content.size() > MAX_PROJECT_BYTES) throw Error("O arquivo " + quoted + " é grande demais para ser um projeto.");
    return parse_project(content);
}

// Text counts by length, not by meaning: "false" and "0" are both true. Null falls to the default
// and is false.
bool truthy(const Json& value) {
    switch (value.type()) {
        case Json::value_t::boolean: return value.get<bool>();
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return value.get<std::int64_t>() != 0;
        case Json::value_t::number_float: return value.get<double>() != 0.0;
        case Json::value_t::string: return !value.get_ref<const std::string&>().empty();
        case Json::value_t::array:
        case Json::value_t::object: return !value.empty();
        default: return false;
    }
}

// Strings are returned directly because dump would add quotes and escapes. Unlike project_text,
// this leaves accented letters unescaped and puts everything on one line.
std::string text_form(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace velorim::project
