#pragma once
// Shared conventions of velorim-cli: argument reading, ranges, and JSON where NaN is null and
// infinities are the strings "inf" and "-inf".
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace velorim::cli {

using Json = nlohmann::ordered_json;

// A wrong use of the command line (as opposed to an engine failure); exits with status 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// One option as it was given, for commands whose options act in the order given.
struct GivenOption {
    std::string name;
    std::vector<std::string> values;  // one for a value option, any number for a list, none for a flag
};

struct CliArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>> options;  // "--name" -> values, in order
    std::set<std::string> flags;
    std::vector<GivenOption> sequence;  // every option in command-line order

    bool has(const std::string& name) const;
    bool flag(const std::string& name) const { return flags.count(name) > 0; }
    // The last value given for an option; a UsageError when it is required and missing.
    std::string get(const std::string& name) const;
    std::string get_or(const std::string& name, const std::string& fallback) const;
    double get_double(const std::string& name) const;
    double get_double_or(const std::string& name, double fallback) const;
    long get_int_or(const std::string& name, long fallback) const;
};

// The options a subcommand knows: those that take one value, those that take none, and those
// that take every word up to the next option.
struct OptionTable {
    std::set<std::string> values;
    std::set<std::string> flags;
    std::set<std::string> lists;
};

// Reads argv after the subcommand name ("--name value" or "--name=value"); words that are no
// option's value are positional. An option the table lacks, a value option without its value
// and a flag given a value are UsageErrors.
CliArgs parse_args(std::span<char* const> words, const OptionTable& table);

double parse_number(const std::string& text, const std::string& what);
std::vector<double> parse_number_list(const std::string& text, const std::string& what);
// "a:b:n": n evenly spaced samples from a to b, both included.
std::vector<double> parse_range(const std::string& text, const std::string& what);

Json json_number(double value);
Json json_array(std::span<const double> values);
void print_json(const Json& value);

struct CliCommand {
    const char* name;
    const char* summary;
    const char* usage;
    int (*run)(const CliArgs&);
    OptionTable options;
};

const std::vector<CliCommand>& commands();

struct CommandRegistration {
    explicit CommandRegistration(CliCommand command);
};

}  // namespace velorim::cli
