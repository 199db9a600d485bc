#pragma once
// The measurement table of the experimental environment: ordered channels "Canal 1" ... "Canal k",
// each a column of doubles, all of one length.
#include <cstddef>
#include <string>
#include <vector>

namespace velorim::experimental {

struct Channel {
    std::string name;
    std::vector<double> values;
    // The column's own title in the file (e.g. "Raman Shift"); empty when the file has none.
    std::string header = {};
};

struct DataTable {
    std::vector<Channel> channels;

    std::size_t row_count() const { return channels.empty() ? 0 : channels.front().values.size(); }
    std::vector<std::string> channel_names() const;
    // Nullptr when no channel has that name.
    const Channel* find(const std::string& name) const;
};

// "Canal " followed by the 1-based column number.
std::string channel_name(std::size_t column_index);

// Builds a table from its columns, naming them in order.
DataTable make_table(std::vector<std::vector<double>> columns);

// Gives the channels their titles, in column order; ignored unless there is one per channel.
void set_headers(DataTable& table, const std::vector<std::string>& headers);

}  // namespace velorim::experimental
