#pragma once
// One JSON object written member by member, byte for byte as print_json would write it whole,
// so that long arrays of numbers go out in pieces instead of being built in memory first (a
// million numbers as JSON values take ten times the memory of the numbers themselves).
#include "cli_common.h"

#include <iosfwd>
#include <span>
#include <string_view>
#include <vector>

namespace velorim::cli {

class JsonObjectStream {
public:
    explicit JsonObjectStream(std::ostream& out);
    void member(std::string_view key, const Json& value);
    void numbers(std::string_view key, std::span<const double> values);
    void number_arrays(std::string_view key, const std::vector<std::span<const double>>& arrays);
    // Closes the object and ends the line.
    void finish();

private:
    void key(std::string_view name);
    void write_numbers(std::span<const double> values);
    std::ostream& out_;
    bool first_ = true;
};

}  // namespace velorim::cli
