// The .xlsx reader on arbitrary bytes: a table of equal-length channels or its Portuguese error.
#include "core/experimental/readers/xlsx_reader.h"
#include "base/error.h"
#include "fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = velorim::fuzz::scratch_file("in.xlsx", std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        const auto table = velorim::experimental::read_xlsx_table(path);
        for (const auto& c : table.channels) {
            if (c.values.size() != table.row_count() || c.values.empty()) std::abort();
        }
    } catch (const velorim::Error&) {
    }
    return 0;
}
