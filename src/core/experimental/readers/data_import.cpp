/*
 * Turns a path into a table of channels. The path is checked before any reader opens it, then the
 * extension picks the reader. Text files are opened a second time for their titles, because the
 * number of channels must be known before a title line can be recognised.
 */
#include "core/experimental/readers/data_import.h"

#include "core/experimental/readers/column_headers.h"
#include "core/experimental/readers/text_reader.h"
#include "core/experimental/readers/xls_reader.h"
#include "core/experimental/readers/xlsx_reader.h"
#include "base/error.h"
#include "base/excerpt.h"
#include "base/system_reason.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace velorim::experimental {

namespace {

bool ends_with_ignoring_case(const std::string& text, const std::string& suffix) {
    // Without this check the backward comparison would run past the start of a shorter text.
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// A pipe or a device would block the reader or never end; only a plain file is a measurement.
void require_regular_file(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        throw Error("Não foi possível abrir o arquivo \"" + excerpt(path) + "\": " + system_reason(errno) + ".");
    }
    if (!S_ISREG(info.st_mode)) {
        throw Error("\"" + excerpt(path) + "\" não é um arquivo comum (é uma pasta, um dispositivo ou um pipe).");
    }
}

}  // namespace

DataTable import_data_file(const std::string& path) {
    require_regular_file(path);
    // The order of these two tests is free, as a name ending in ".xlsx" does not end in ".xls".
    if (ends_with_ignoring_case(path, ".xlsx")) return read_xlsx_table(path);
    if (ends_with_ignoring_case(path, ".xls")) return read_xls_table(path);
    DataTable table = read_text_table(path);
    // When no titles were found the list is empty and the channels keep their empty headers.
    set_headers(table, text_file_headers(path, table.channels.size()));
    return table;
}

}  // namespace velorim::experimental
