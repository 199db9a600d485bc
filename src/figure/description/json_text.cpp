/*
 * Holds the number rules of the description and the writer that turns its tree into text.
 * json_number and json_numbers prepare values for the tree; json_text starts the recursive write,
 * which appends to a single string and passes the depth down for indentation. Floats go through
 * write_number, and the remaining scalars are left to the library's dump.
 */
#include "figure/description/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace velorim::figure {

namespace {

constexpr int INDENT = 2;

bool is_plain(const Json& value) { return !value.is_object() && !value.is_array(); }

void write_number(std::string& out, double value) {
    // json_number has already replaced such values where it was used; this covers doubles stored
    // straight in a record, such as an alpha. to_chars would spell them nan or inf, which is not
    // JSON.
    if (std::isnan(value)) {
        out += "null";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "\"inf\"" : "\"-inf\"";
        return;
    }
    // Without a precision, to_chars gives the shortest digits that read back as the same double.
    // They take at most 24 characters, so the buffer suffices. A whole value such as 2.0 comes out
    // as 2.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void write(std::string& out, const Json& value, int depth) {
    switch (value.type()) {
        case Json::value_t::number_float:
            write_number(out, value.get<double>());
            return;
        case Json::value_t::object: {
            if (value.empty()) {
                out += "{}";
                return;
            }
            const std::string inner(static_cast<std::size_t>((depth + 1) * INDENT), ' ');
            out += "{\n";
            bool first = true;
            for (const auto& [key, item] : value.items()) {
                if (!first) out += ",\n";
                first = false;
                out += inner;
                // With the replace handler, invalid UTF-8 becomes the replacement character
                // instead of making dump throw.
                out += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
                out += ": ";
                write(out, item, depth + 1);
            }
            out += '\n';
            out.append(static_cast<std::size_t>(depth * INDENT), ' ');
            out += '}';
            return;
        }
        case Json::value_t::array: {
            // For [[1, 2], [3, 4]] the outer array is not flat and puts each pair on its own line,
            // while each pair is flat and stays on one.
            const bool flat = std::all_of(value.begin(), value.end(), is_plain);
            if (flat || value.empty()) {
                out += '[';
                for (std::size_t i = 0; i < value.size(); ++i) {
                    if (i) out += ", ";
                    write(out, value[i], depth);
                }
                out += ']';
                return;
            }
            const std::string inner(static_cast<std::size_t>((depth + 1) * INDENT), ' ');
            out += "[\n";
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i) out += ",\n";
                out += inner;
                write(out, value[i], depth + 1);
            }
            out += '\n';
            out.append(static_cast<std::size_t>(depth * INDENT), ' ');
            out += ']';
            return;
        }
        default:
            out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
            return;
    }
}

}  // namespace

Json json_number(double value) {
    if (std::isnan(value)) return nullptr;
    // JSON has no infinity, and the library's dump would write null, losing the sign and the
    // difference from NaN.
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return value;
}

Json json_numbers(std::span<const double> values) {
    Json array = Json::array();
    for (const double v : values) array.push_back(json_number(v));
    return array;
}

std::string json_text(const Json& value) {
    std::string out;
    write(out, value, 0);
    return out;
}

}  // namespace velorim::figure
