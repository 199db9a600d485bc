#pragma once
// Which cell styles of an .xlsx show their number as a date or time (such cells count as missing).
#include <string_view>
#include <vector>

namespace velorim::experimental {

// True when a number format code displays a date or a time.
bool is_date_format_code(std::string_view code);
bool is_builtin_date_format(unsigned id);

// One flag per cell style index (the "s" attribute of a cell), read from styles.xml.
std::vector<bool> read_date_styles(std::string_view styles_xml);

}  // namespace velorim::experimental
