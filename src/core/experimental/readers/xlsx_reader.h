#pragma once
// ".xlsx": the first worksheet in workbook order, read without a header row.
#include "core/experimental/readers/data_table.h"

#include <string>

namespace velorim::experimental {

// Throws velorim::Error with the reason (not a zip, missing or corrupt part, part too large,
// no numeric row).
DataTable read_xlsx_table(const std::string& path);

}  // namespace velorim::experimental
