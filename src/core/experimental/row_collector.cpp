/*
 * Gathers rows of numbers of uneven length and hands back the most common row length as columns.
 * Rows are kept as one flat sequence of values plus runs of equal-length rows, so the two must
 * describe the same values in the same order. end_row closes the row in progress, column_count
 * votes on the length, and take_columns cuts the flat sequence up by the runs and empties the
 * collector.
 */
#include "core/experimental/row_collector.h"

#include <map>

namespace velorim::experimental {

namespace {

constexpr std::size_t kReleaseStep = 1 << 16;

}  // namespace

void RowCollector::end_row() {
    // A row with fewer than two values is taken back out of values_, so it neither gets a vote nor
    // shifts the values that later runs describe.
    if (current_length_ >= 2) {
        if (!runs_.empty() && runs_.back().length == current_length_) {
            ++runs_.back().rows;
        } else {
            runs_.push_back({current_length_, 1});
        }
    } else {
        for (std::size_t i = 0; i < current_length_; ++i) values_.pop_back();
    }
    current_length_ = 0;
}

// The length with the most rows wins, and a tie goes to the one seen first. Row lengths 3, 3, 2, 2
// give runs {3,2} and {2,2}, both with 2 rows, so 3 is chosen.
std::optional<std::size_t> RowCollector::column_count() const {
    struct Tally {
        std::size_t rows = 0;
        std::size_t first_run = 0;
    };
    std::map<std::size_t, Tally> tallies;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        // A length can come back in several runs; only its first run index is stored, while the
        // rows add up.
        auto [it, inserted] = tallies.try_emplace(runs_[i].length);
        if (inserted) it->second.first_run = i;
        it->second.rows += runs_[i].rows;
    }
    std::optional<std::size_t> best;
    Tally best_tally;
    for (const auto& [length, tally] : tallies) {
        if (!best || tally.rows > best_tally.rows || (tally.rows == best_tally.rows && tally.first_run < best_tally.first_run)) {
            best = length;
            best_tally = tally;
        }
    }
    return best;
}

std::vector<std::vector<double>> RowCollector::take_columns() {
    const auto k = column_count();
    if (!k) return {};
    std::size_t kept_rows = 0;
    for (const auto& run : runs_) {
        if (run.length == *k) kept_rows += run.rows;
    }
    std::vector<std::vector<double>> columns(*k);
    for (auto& column : columns) column.reserve(kept_rows);
    // Consumed values are released in steps, so the peak stays near one copy of the numbers.
    auto it = values_.begin();
    std::size_t consumed = 0;
    for (const auto& run : runs_) {
        for (std::size_t r = 0; r < run.rows; ++r) {
            if (run.length == *k) {
                for (std::size_t j = 0; j < run.length; ++j) columns[j].push_back(*it++);
            } else {
                // Rows of another length are stepped over, which keeps the iterator aligned with
                // the runs.
                it += static_cast<std::ptrdiff_t>(run.length);
            }
            consumed += run.length;
            if (consumed >= kReleaseStep) {
                // Erasing invalidates the old position, so the walk goes on from the iterator that
                // erase returns.
                it = values_.erase(values_.begin(), it);
                consumed = 0;
            }
        }
    }
    values_.clear();
    runs_.clear();
    return columns;
}

}  // namespace velorim::experimental
