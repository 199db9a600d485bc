#pragma once
// Gathers the numeric rows of a text file and settles on the column count most rows agree on.
// Values live in a block store that is released block by block while the columns are built, so a
// large file costs about one copy of its kept numbers.
#include "core/experimental/readers/data_table.h"
#include "core/experimental/readers/value_blocks.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace velorim::experimental {

class RowCollector {
public:
    // More channels than a spreadsheet can hold is not a measurement table. A row that passes
    // this is only counted from then on: its numbers could never be a channel, and keeping them
    // would let one long line fill the memory.
    static constexpr std::size_t kMaxColumns = 16384;

    void add_value(double value) {
        if (current_length_ < kMaxColumns) {
            values_.push_back(value);
        } else if (current_length_ == kMaxColumns) {
            drop_stored(kMaxColumns);
        }
        ++current_length_;
    }
    // Forgets the numbers of the row being read.
    void discard_row() {
        drop_stored(stored(current_length_));
        current_length_ = 0;
    }
    // Closes the current row; a row of fewer than two numbers is forgotten.
    void end_row();
    bool empty() const { return runs_.empty(); }
    // The row length that occurs most often; the first to occur wins a tie. Empty when no row.
    std::optional<std::size_t> column_count() const;
    // Columns of the rows whose length is the column count, in file order. Consumes the values.
    // Nothing when that count passes kMaxColumns.
    std::vector<std::vector<double>> take_columns();

private:
    static std::size_t stored(std::size_t row_length) { return row_length > kMaxColumns ? 0 : row_length; }
    void drop_stored(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) values_.pop_back();
    }

    struct Run {
        std::size_t length;
        std::size_t rows;
    };
    ValueBlocks values_;
    std::vector<Run> runs_;  // consecutive rows of one length
    std::size_t current_length_ = 0;
};

}  // namespace velorim::experimental
