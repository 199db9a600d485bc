// The .xls reader on arbitrary bytes. FreeXL runs in its child process, where a crash is the
// expected outcome of some inputs and comes back as a message; the record scan that tells
// booleans apart runs here, in the fuzzer's own process, where any fault is found.
#include "core/experimental/readers/xls_flag_cells.h"
#include "core/experimental/readers/xls_reader.h"
#include "base/error.h"
#include "fuzz_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)velorim::experimental::xls_flag_cells(bytes);
    const std::string path = velorim::fuzz::scratch_file("in.xls", bytes);
    try {
        const auto table = velorim::experimental::read_xls_table(path);
        for (const auto& c : table.channels) {
            if (c.values.size() != table.row_count() || c.values.empty()) std::abort();
        }
    } catch (const velorim::Error&) {
    }
    return 0;
}
