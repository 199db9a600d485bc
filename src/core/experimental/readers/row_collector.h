#pragma once
// Gathers the numeric rows of a text file and settles on the column count most rows agree on.
// Values live in a block store that is released block by block while the columns are built, so a
// large file costs about one copy of its kept numbers.
#include "core/experimental/data_table.h"
#include "core/experimental/readers/value_blocks.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace velorim::experimental {

class RowCollector {
public:
    void add_value(double value) {
        values_.push_back(value);
        ++current_length_;
    }
    // Forgets the numbers of the row being read.
    void discard_row() {
        for (; current_length_ > 0; --current_length_) values_.pop_back();
    }
    // Closes the current row; a row of fewer than two numbers is forgotten.
    void end_row();
    bool empty() const { return runs_.empty(); }
    // The row length that occurs most often; the first to occur wins a tie. Empty when no row.
    std::optional<std::size_t> column_count() const;
    // Columns of the rows whose length is the column count, in file order. Consumes the values.
    std::vector<std::vector<double>> take_columns();

private:
    struct Run {
        std::size_t length;
        std::size_t rows;
    };
    ValueBlocks values_;
    std::vector<Run> runs_;  // consecutive rows of one length
    std::size_t current_length_ = 0;
};

}  // namespace velorim::experimental
