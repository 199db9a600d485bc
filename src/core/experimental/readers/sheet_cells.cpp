/*
 * Turns loose spreadsheet cells, added in any order, into a table of complete rows. Readers pass
 * numbers to add and words to add_text, and build_table then sorts the cells, finds the column
 * range, keeps the full rows and looks above the first of them for titles. A cell without a number
 * is stored as NaN, which parse_cell_number never returns. build_table uses up the collected
 * cells, so it comes last.
 */
#include "core/experimental/readers/sheet_cells.h"

#include "base/error.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace velorim::experimental {

namespace {

constexpr std::string_view kCellSpaces = " \t\r\n\v\f";
// Titles sit in the first rows; words further down are never titles of the table.
constexpr std::uint32_t kTitleRows = 1000;
constexpr std::size_t kTitleBytes = 200;
const char* const kNoNumbersMessage = "Nenhum dado numérico encontrado.";

}  // namespace

std::optional<double> parse_cell_number(std::string_view text) {
    const auto first = text.find_first_not_of(kCellSpaces);
    if (first == std::string_view::npos) return std::nullopt;
    const auto last = text.find_last_not_of(kCellSpaces);
    std::string t(text.substr(first, last - first + 1));
    // Decimal commas become points, so "3,5" reads as 3.5, while "1.234,5" turns into "1.234.5"
    // and is refused below.
    std::replace(t.begin(), t.end(), ',', '.');
    const char* begin = t.data();
    const char* end = t.data() + t.size();
    // from_chars does not accept a leading plus sign.
    if (*begin == '+') ++begin;
    if (begin != end && *begin == '+') return std::nullopt;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text must be a number, so "12 mm" is refused. from_chars sets ptr past the number
    // even when it is out of range, so this test can come first.
    if (ptr != end || begin == end) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity, underflow as zero, as a float conversion would.
        const bool negative = *begin == '-';
        const auto e = t.find_first_of("eE");
        // The sign of the exponent tells the two cases apart: "1e400" becomes infinity and
        // "1e-400" zero.
        const bool big_exponent = e != std::string::npos && t.find('-', e) == std::string::npos;
        value = big_exponent ? std::numeric_limits<double>::infinity() : 0.0;
        if (negative) value = -value;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    // from_chars accepts the word "nan", which would be mistaken for the mark of a cell without a
    // number.
    if (std::isnan(value)) return std::nullopt;
    return value;
}

void SheetCells::add(std::uint32_t row, std::uint32_t column, std::optional<double> number) {
    cells_.push_back({row, column, number ? *number : std::numeric_limits<double>::quiet_NaN()});
}

void SheetCells::add_text(std::uint32_t row, std::uint32_t column, std::string_view text) {
    const auto first = text.find_first_not_of(kCellSpaces);
    if (row >= kTitleRows || first == std::string_view::npos) return;
    const auto last = text.find_last_not_of(kCellSpaces);
    texts_.push_back({row, column, std::string(text.substr(first, std::min(last - first + 1, kTitleBytes)))});
}

// Takes the nearest row above the data that holds any text, and gives titles only if that row has
// one for each column. With first_column 1 and width 3, a text in column 2 becomes titles[1].
std::vector<std::string> SheetCells::titles(std::uint32_t first_kept_row, std::uint32_t first_column,
                                            std::size_t width) const {
    std::optional<std::uint32_t> title_row;
    for (const auto& t : texts_) {
        if (t.row < first_kept_row && (!title_row || t.row > *title_row)) title_row = t.row;
    }
    if (!title_row) return {};
    std::vector<std::string> titles(width);
    for (const auto& t : texts_) {
        // The first comparison keeps the unsigned subtraction from wrapping for texts left of the
        // table.
        if (t.row == *title_row && t.column >= first_column && t.column - first_column < width) {
            titles[t.column - first_column] = t.text;
        }
    }
    if (std::any_of(titles.begin(), titles.end(), [](const std::string& t) { return t.empty(); })) return {};
    return titles;
}

DataTable SheetCells::build_table() {
    if (cells_.empty()) throw Error(kNoNumbersMessage);
    // Sorting brings the cells of a row together. It must be stable so that, of two cells at one
    // place, the one added first survives the removal of duplicates.
    std::stable_sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    cells_.erase(std::unique(cells_.begin(), cells_.end(),
                             [](const Cell& a, const Cell& b) { return a.row == b.row && a.column == b.column; }),
                 cells_.end());
    std::uint32_t first_column = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t last_column = 0;
    for (const auto& c : cells_) {
        first_column = std::min(first_column, c.column);
        last_column = std::max(last_column, c.column);
    }
    // Widening before the addition keeps a range over all 32-bit columns from wrapping to 0.
    const std::size_t width = std::size_t{last_column} - first_column + 1;
    std::vector<std::vector<double>> columns(width);
    std::optional<std::uint32_t> first_kept_row;
    // A row survives only when it holds a number in every column of the range, so a row is
    // kept exactly when it has `width` numeric cells; no dense grid is ever built.
    for (std::size_t i = 0; i < cells_.size();) {
        std::size_t j = i;
        bool complete = true;
        while (j < cells_.size() && cells_[j].row == cells_[i].row) {
            if (std::isnan(cells_[j].number)) complete = false;
            ++j;
        }
        // With duplicates gone, `width` cells inside the range mean one per column. In a range of
        // columns 1 to 3, a row with cells in 1 and 3 has two and is dropped.
        if (complete && j - i == width) {
            if (!first_kept_row) first_kept_row = cells_[i].row;
            for (std::size_t k = i; k < j; ++k) columns[cells_[k].column - first_column].push_back(cells_[k].number);
        }
        i = j;
    }
    cells_.clear();
    // A kept row adds to every column, so an empty first column means that no row was kept; past
    // this point first_kept_row has a value.
    if (columns.front().empty()) throw Error(kNoNumbersMessage);
    DataTable table = make_table(std::move(columns));
    set_headers(table, titles(*first_kept_row, first_column, width));
    texts_.clear();
    return table;
}

}  // namespace velorim::experimental
