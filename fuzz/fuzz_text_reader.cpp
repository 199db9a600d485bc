// The text reader on arbitrary bytes: it must return a table or its Portuguese error, never
// crash, and give the same table however the input is cut into chunks.
#include "core/experimental/readers/text_reader.h"

#include "base/error.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

using velorim::experimental::DataTable;
using velorim::experimental::TextTableParser;

// The cut must not exceed the text's size, or substr would throw an exception that is not caught
// here. A cut equal to the size feeds the whole text and then an empty piece.
std::optional<DataTable> parse_in_pieces(std::string_view text, std::size_t cut) {
    TextTableParser parser;
    try {
        parser.feed(text.substr(0, cut));
        parser.feed(text.substr(cut));
        return parser.finish();
    } catch (const velorim::Error&) {
        return std::nullopt;
    }
}

bool same_values(const DataTable& a, const DataTable& b) {
    if (a.channels.size() != b.channels.size()) return false;
    for (std::size_t c = 0; c < a.channels.size(); ++c) {
        const auto& x = a.channels[c].values;
        const auto& y = b.channels[c].values;
        if (x.size() != y.size() || a.channels[c].name != b.channels[c].name) return false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            // NaN never compares equal to itself, so two NaNs in the same place are accepted
            // explicitly.
            if (!(x[i] == y[i] || (std::isnan(x[i]) && std::isnan(y[i])))) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto whole = parse_in_pieces(text, size);
    // The first byte also chooses the cut, from 0 through size: a byte of 207 with 9 bytes of
    // input gives 207 % 10 = 7. Empty input must not read data[0].
    const auto split = parse_in_pieces(text, size == 0 ? 0 : data[0] % (size + 1));
    // Cutting may not turn a table into an error or the reverse; past this check, split holds a
    // table whenever whole does.
    if (whole.has_value() != split.has_value()) std::abort();
    if (whole) {
        const std::size_t rows = whole->row_count();
        for (const auto& c : whole->channels) {
            if (c.values.size() != rows) std::abort();
        }
        if (whole->channels.size() < 2 || !same_values(*whole, *split)) std::abort();
    }
    return 0;
}
