#pragma once
// What the spreadsheet readers share: the cells of the first worksheet, turned into a table by
// the used range (the bounding box of the cells holding a value) and the rule that a row with
// any missing cell is dropped.
#include "core/experimental/readers/data_table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velorim::experimental {

// A cell's text with commas read as points; anything that is not a whole number text
// (words, empty, NaN) is missing.
std::optional<double> parse_cell_number(std::string_view text);

class SheetCells {
public:
    // A cell holding a value; `number` is empty when the value is not numeric (text, date,
    // boolean, error), which still widens the used range.
    void add(std::uint32_t row, std::uint32_t column, std::optional<double> number);
    // The text of a cell that holds words, kept (for the first rows only) so that the row of
    // titles above the numbers can name the channels.
    void add_text(std::uint32_t row, std::uint32_t column, std::string_view text);
    // Throws "Nenhum dado numérico encontrado." when no row survives.
    DataTable build_table();

private:
    struct Cell {
        std::uint32_t row;
        std::uint32_t column;
        double number;  // NaN when missing
    };
    struct TextCell {
        std::uint32_t row;
        std::uint32_t column;
        std::string text;
    };
    // Titles of the row nearest above the first kept row, in column order; empty when that row
    // does not title every column.
    std::vector<std::string> titles(std::uint32_t first_kept_row, std::uint32_t first_column, std::size_t width) const;

    std::vector<Cell> cells_;
    std::vector<TextCell> texts_;
};

}  // namespace velorim::experimental
