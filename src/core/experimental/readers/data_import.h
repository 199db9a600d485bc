#pragma once
// Reading a measurement file into a table: the reader is chosen by the file name's extension.
#include "core/experimental/readers/data_table.h"

#include <string>

namespace velorim::experimental {

// ".xlsx" and ".xls" (any case) go to the spreadsheet readers, every other name to the text
// reader. Throws velorim::Error carrying the reader's reason, without prefix.
DataTable import_data_file(const std::string& path);

}  // namespace velorim::experimental
