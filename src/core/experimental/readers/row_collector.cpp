/*
 * Sorts rows of unequal length into columns without storing a length for each row. end_row
 * compresses consecutive rows of one length into runs, column_count votes over those runs, and
 * take_columns replays the values against them. The last row must be closed with end_row before
 * take_columns, because values find their row through the runs alone.
 */
#include "core/experimental/readers/row_collector.h"

#include <map>

namespace velorim::experimental {

void RowCollector::end_row() {
    if (current_length_ >= 2) {
        // Row lengths 3, 3, 2, 3 become the runs 3×2, 2×1 and 3×1.
        if (!runs_.empty() && runs_.back().length == current_length_) {
            ++runs_.back().rows;
        } else {
            runs_.push_back({current_length_, 1});
        }
    } else {
        drop_stored(current_length_);
    }
    current_length_ = 0;
}

std::optional<std::size_t> RowCollector::column_count() const {
    struct Tally {
        std::size_t rows = 0;
        std::size_t first_run = 0;
    };
    std::map<std::size_t, Tally> tallies;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        auto [it, inserted] = tallies.try_emplace(runs_[i].length);
        if (inserted) it->second.first_run = i;
        it->second.rows += runs_[i].rows;
    }
    std::optional<std::size_t> best;
    Tally best_tally;
    for (const auto& [length, tally] : tallies) {
        // The map goes by length, not by file order, so a tie has to be settled by the first run.
        if (!best || tally.rows > best_tally.rows || (tally.rows == best_tally.rows && tally.first_run < best_tally.first_run)) {
            best = length;
            best_tally = tally;
        }
    }
    return best;
}

std::vector<std::vector<double>> RowCollector::take_columns() {
    const auto k = column_count();
    if (!k || *k > kMaxColumns) return {};
    std::size_t kept_rows = 0;
    for (const auto& run : runs_) {
        if (run.length == *k) kept_rows += run.rows;
    }
    std::vector<std::vector<double>> columns(*k);
    for (auto& column : columns) column.reserve(kept_rows);
    // Rows are read back in file order; their position tells which column a value goes to.
    std::size_t run = 0;
    std::size_t row_in_run = 0;
    std::size_t position = 0;
    // Runs of over-long rows stored nothing and are stepped over.
    const auto skip_empty_runs = [&] {
        while (run < runs_.size() && stored(runs_[run].length) == 0) ++run;
    };
    // The file may begin with over-long rows, so this is needed before the first value too.
    skip_empty_runs();
    values_.consume([&](double value) {
        // Values of rejected rows are still counted through, or the position would drift for the
        // rows after them.
        if (runs_[run].length == *k) columns[position].push_back(value);
        if (++position == runs_[run].length) {
            position = 0;
            if (++row_in_run == runs_[run].rows) {
                row_in_run = 0;
                ++run;
                skip_empty_runs();
            }
        }
    });
    runs_.clear();
    return columns;
}

}  // namespace velorim::experimental
