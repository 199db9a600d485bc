/*
 * Turns the text of a styles part into one date flag per cell format. read_date_styles first maps
 * the workbook's own format ids to the verdict of is_date_format_code, then walks the cell formats
 * in document order, looks their ids up in that map and falls back on the built-in id ranges. The
 * functions share no state, and text that does not parse gives an empty result.
 */
#include "core/experimental/readers/xlsx_styles.h"

#include "core/experimental/readers/xml_names.h"

#include <cctype>
#include <charconv>
#include <map>
#include <string>

#include <pugixml.hpp>

namespace velorim::experimental {

namespace {

// Built-in number formats that show dates or times (ECMA-376 and the East Asian additions).
struct IdRange {
    unsigned first;
    unsigned last;
};
constexpr IdRange kBuiltinDateIds[] = {{14, 22}, {27, 36}, {45, 47}, {50, 58}};

constexpr std::string_view kDateLetters = "dmyhsDMYHS";

// from_chars leaves the value alone when it finds no digits or the number overflows, so an absent
// or unusable attribute reads as 0, which lies in no built-in date range.
unsigned parse_unsigned(const char* text) {
    unsigned value = 0;
    const std::string_view s(text);
    std::from_chars(s.data(), s.data() + s.size(), value);
    return value;
}

}  // namespace

bool is_builtin_date_format(unsigned id) {
    for (const auto& r : kBuiltinDateIds) {
        if (id >= r.first && id <= r.last) return true;
    }
    return false;
}

bool is_date_format_code(std::string_view code) {
    // Only the first section decides; quoted text, escaped characters and fill/padding
    // characters are literals, and a bracket is either elapsed time ([h], [mm], [ss]) or a
    // colour, condition or locale.
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == ';') return false;
        if (c == '"') {
            const auto close = code.find('"', i + 1);
            if (close == std::string_view::npos) return false;
            i = close;
        } else if (c == '\\' || c == '_' || c == '*') {
            // Together with the loop's own step this passes over the character that follows, so
            // the d in "\d0" is not taken for a day. At the end of the code it just ends the loop.
            ++i;
        } else if (c == '[') {
            const auto close = code.find(']', i + 1);
            if (close == std::string_view::npos) return false;
            const auto inside = code.substr(i + 1, close - i - 1);
            // "[hh]" holds time letters alone and settles the answer, while "[Red]" has an R and
            // is jumped over, so its d is not tested.
            if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos) return true;
            i = close;
        } else if (kDateLetters.find(c) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

std::vector<bool> read_date_styles(std::string_view styles_xml) {
    pugi::xml_document doc;
    if (!doc.load_buffer(styles_xml.data(), styles_xml.size())) return {};
    const pugi::xml_node root = child_named(doc, "styleSheet");
    std::map<unsigned, bool> custom;
    for (const pugi::xml_node fmt : children_named(child_named(root, "numFmts"), "numFmt")) {
        // When an id is defined twice, the later definition replaces the earlier one.
        custom[parse_unsigned(fmt.attribute("numFmtId").value())] = is_date_format_code(fmt.attribute("formatCode").value());
    }
    std::vector<bool> dates;
    for (const pugi::xml_node xf : children_named(child_named(root, "cellXfs"), "xf")) {
        const unsigned id = parse_unsigned(xf.attribute("numFmtId").value());
        const auto it = custom.find(id);
        // Push one flag per xf, whatever the outcome, because the position in the vector is the
        // style index. A workbook's own definition wins over the built-in meaning of the same id.
        dates.push_back(it != custom.end() ? it->second : is_builtin_date_format(id));
    }
    return dates;
}

}  // namespace velorim::experimental
