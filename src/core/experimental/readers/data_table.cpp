/*
 * Builds and queries the table of named columns that the readers hand over. make_table names the
 * columns by position, and set_headers may add the file's own titles afterwards without touching
 * those names.
 */
#include "core/experimental/readers/data_table.h"

#include <algorithm>

namespace velorim::experimental {

std::vector<std::string> DataTable::channel_names() const {
    std::vector<std::string> names;
    names.reserve(channels.size());
    for (const auto& c : channels) names.push_back(c.name);
    return names;
}

const Channel* DataTable::find(const std::string& name) const {
    // The result points into `channels`, so it is valid only while that vector is left unchanged.
    const auto it = std::find_if(channels.begin(), channels.end(), [&](const Channel& c) { return c.name == name; });
    return it == channels.end() ? nullptr : &*it;
}

std::string channel_name(std::size_t column_index) { return "Canal " + std::to_string(column_index + 1); }

DataTable make_table(std::vector<std::vector<double>> columns) {
    DataTable table;
    table.channels.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) table.channels.push_back({channel_name(i), std::move(columns[i])});
    return table;
}

void set_headers(DataTable& table, const std::vector<std::string>& headers) {
    // All or nothing: a partial list could put titles on the wrong columns.
    if (headers.size() != table.channels.size()) return;
    for (std::size_t i = 0; i < headers.size(); ++i) table.channels[i].header = headers[i];
}

}  // namespace velorim::experimental
