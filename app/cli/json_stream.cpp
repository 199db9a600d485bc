/*
 * Writes a JSON object straight to a stream. The constructor opens it, each member puts its own
 * comma and key first, and finish must be called last, since no destructor closes the object.
 */
#include "json_stream.h"

#include <algorithm>
#include <ostream>
#include <string>

namespace velorim::cli {

namespace {

// Numbers go through the same serializer as print_json, a bounded slice at a time.
constexpr std::size_t kSlice = 4096;

// One line without indentation. Invalid UTF-8 is replaced instead of throwing halfway through the
// output.
std::string compact(const Json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

JsonObjectStream::JsonObjectStream(std::ostream& out) : out_(out) { out_ << '{'; }

void JsonObjectStream::key(std::string_view name) {
    if (!first_) out_ << ',';
    first_ = false;
    out_ << compact(Json(std::string(name))) << ':';
}

void JsonObjectStream::member(std::string_view name, const Json& value) {
    key(name);
    out_ << compact(value);
}

void JsonObjectStream::write_numbers(std::span<const double> values) {
    out_ << '[';
    // 10000 values go out as 4096, 4096 and 1808; an empty span leaves just [].
    for (std::size_t start = 0; start < values.size(); start += kSlice) {
        const std::string slice = compact(json_array(values.subspan(start, std::min(kSlice, values.size() - start))));
        if (start > 0) out_ << ',';
        // The slice [1,2] is written as 1,2 so that the pieces join into one array.
        out_.write(slice.data() + 1, static_cast<std::streamsize>(slice.size() - 2));  // without its brackets
    }
    out_ << ']';
}

void JsonObjectStream::numbers(std::string_view name, std::span<const double> values) {
    key(name);
    write_numbers(values);
}

void JsonObjectStream::number_arrays(std::string_view name, const std::vector<std::span<const double>>& arrays) {
    key(name);
    out_ << '[';
    for (std::size_t i = 0; i < arrays.size(); ++i) {
        if (i > 0) out_ << ',';
        write_numbers(arrays[i]);
    }
    out_ << ']';
}

void JsonObjectStream::finish() { out_ << "}\n"; }

}  // namespace velorim::cli
