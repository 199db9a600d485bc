#pragma once
// The cells of an .xls file's first worksheet that hold a boolean or an error value. FreeXL hands
// such a cell over as an integer, like a whole number; only the BIFF record it came from (BOOLERR)
// tells them apart, so the workbook stream is scanned for those records here.
#include <cstdint>
#include <string_view>
#include <vector>

namespace velorim::experimental {

struct FlagCell {
    std::uint32_t row;
    std::uint32_t column;
    std::uint8_t value;  // the boolean, or the error code
    bool error;
};

// Empty when the bytes are not a compound document with a workbook stream; a damaged file
// yields what could be read before the damage, never a read outside `file`.
std::vector<FlagCell> xls_flag_cells(std::string_view file);

}  // namespace velorim::experimental
