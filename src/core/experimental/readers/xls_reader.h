#pragma once
// ".xls" (BIFF): the first worksheet, read without a header row.
#include "core/experimental/readers/data_table.h"

#include <string>

namespace velorim::experimental {

DataTable read_xls_table(const std::string& path);

}  // namespace velorim::experimental
