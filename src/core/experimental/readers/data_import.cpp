#include "core/experimental/readers/data_import.h"

#include "core/experimental/readers/text_reader.h"
#include "core/experimental/readers/xls_reader.h"
#include "core/experimental/readers/xlsx_reader.h"

#include <algorithm>
#include <cctype>

namespace velorim::experimental {

namespace {

bool ends_with_ignoring_case(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

DataTable import_data_file(const std::string& path) {
    if (ends_with_ignoring_case(path, ".xlsx")) return read_xlsx_table(path);
    if (ends_with_ignoring_case(path, ".xls")) return read_xls_table(path);
    return read_text_table(path);
}

}  // namespace velorim::experimental
