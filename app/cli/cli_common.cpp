/*
 * Sorts the words of a command line into a CliArgs by the command's OptionTable, converts option
 * text into numbers, lists and ranges, prints JSON, and keeps the list of commands. parse_args
 * looks only at the shape of the words; the text of a value is checked later, when a getter or
 * parser reads it, and text that does not convert throws a UsageError. Commands enter the shared
 * list through CommandRegistration and are read back through commands().
 */
#include "cli_common.h"
#include "base/excerpt.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>

namespace velorim::cli {

namespace {

std::vector<CliCommand>& registry() {
    // A function-local static is built on the first call, so registration objects in other source
    // files can add to the list whatever order their files are initialised in. The order of the
    // entries follows that initialisation order.
    static std::vector<CliCommand> list;
    return list;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

bool CliArgs::has(const std::string& name) const { return options.count(name) > 0; }

std::string CliArgs::get(const std::string& name) const {
    const auto it = options.find(name);
    if (it == options.end()) throw UsageError("opção obrigatória ausente: --" + name);
    // back() needs a non-empty vector. parse_args ensures it by storing an option only once it has
    // at least one value.
    return it->second.back();
}

std::string CliArgs::get_or(const std::string& name, const std::string& fallback) const {
    return has(name) ? get(name) : fallback;
}

double CliArgs::get_double(const std::string& name) const { return parse_number(get(name), "--" + name); }

double CliArgs::get_double_or(const std::string& name, double fallback) const {
    return has(name) ? get_double(name) : fallback;
}

long CliArgs::get_int_or(const std::string& name, long fallback) const {
    if (!has(name)) return fallback;
    const double value = get_double(name);
    // NaN is rejected here as well, because it compares unequal to itself.
    if (value != std::floor(value)) throw UsageError("--" + name + " espera um número inteiro");
    return static_cast<long>(value);
}

CliArgs parse_args(std::span<char* const> words, const OptionTable& table) {
    CliArgs args;
    // A bare "--" and words with a single dash are no options, so "-5" can be the value of an
    // option.
    const auto is_option = [](const std::string& word) { return word.size() > 2 && word.rfind("--", 0) == 0; };
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string word = words[i];
        if (!is_option(word)) {
            args.positional.push_back(word);
            continue;
        }
        std::string name = word.substr(2);
        std::optional<std::string> inline_value;
        // Only the first "=" splits the word: "--expr=a=b" gives the name "expr" and the value
        // "a=b". "--name=" gives an empty value, which still counts as given.
        if (const auto eq = name.find('='); eq != std::string::npos) {
            inline_value = name.substr(eq + 1);
            name.erase(eq);
        }
        GivenOption given{name, {}};
        if (table.flags.count(name)) {
            if (inline_value) throw UsageError("a opção --" + velorim::excerpt(name) + " não recebe valor");
            args.flags.insert(name);
        } else if (table.values.count(name)) {
            if (inline_value) {
                given.values.push_back(*inline_value);
            } else {
                // The next word is not taken when it looks like an option; a value that starts
                // with "--" has to be written as "--name=--value".
                if (i + 1 >= words.size() || is_option(words[i + 1])) {
                    throw UsageError("a opção --" + velorim::excerpt(name) + " precisa de um valor");
                }
                given.values.push_back(words[++i]);
            }
        } else if (table.lists.count(name)) {
            // An inline value starts the list and the following words still join it: "--k=1 2 3"
            // gives three values.
            if (inline_value) given.values.push_back(*inline_value);
            while (i + 1 < words.size() && !is_option(words[i + 1])) given.values.push_back(words[++i]);
            if (given.values.empty()) throw UsageError("a opção --" + velorim::excerpt(name) + " precisa de ao menos um valor");
        } else {
            throw UsageError("opção desconhecida: --" + velorim::excerpt(name));
        }
        if (!table.flags.count(name)) {
            // Repeated options add up here, and get() then picks the last value. Flags stay out of
            // this map, so has() does not see them; flag() does.
            auto& stored = args.options[name];
            stored.insert(stored.end(), given.values.begin(), given.values.end());
        }
        // given is moved from here, so the copy into options has to come first.
        args.sequence.push_back(std::move(given));
    }
    return args;
}

double parse_number(const std::string& text, const std::string& what) {
    const std::string t = trim(text);
    double value = 0.0;
    const char* begin = t.data();
    const char* end = t.data() + t.size();
    // from_chars accepts a leading minus but no plus, so the plus is skipped by hand.
    if (!t.empty() && *begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // ptr must reach the end, or "3abc" would be read as 3. Words such as "inf" and "nan" are
    // valid for from_chars and pass.
    if (t.empty() || ec != std::errc() || ptr != end) {
        throw UsageError(what + ": número inválido \"" + velorim::excerpt(text) + "\"");
    }
    return value;
}

std::vector<double> parse_number_list(const std::string& text, const std::string& what) {
    std::vector<double> values;
    std::size_t start = 0;
    // "<=" lets the loop run once more after a trailing comma, so "1,2," and an empty text reach
    // parse_number with an empty piece and are rejected.
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        values.push_back(parse_number(piece, what));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return values;
}

std::vector<double> parse_range(const std::string& text, const std::string& what) {
    const auto first = text.find(':');
    const auto second = first == std::string::npos ? std::string::npos : text.find(':', first + 1);
    if (second == std::string::npos || text.find(':', second + 1) != std::string::npos) {
        throw UsageError(what + ": intervalo deve ter a forma a:b:n");
    }
    const double a = parse_number(text.substr(0, first), what);
    const double b = parse_number(text.substr(first + 1, second - first - 1), what);
    const double n_value = parse_number(text.substr(second + 1), what);
    // The comparison with floor also stops NaN, which passes the other two tests. The upper limit
    // is checked before the cast and the allocation.
    if (n_value < 1 || n_value != std::floor(n_value) || n_value > 1e8) {
        throw UsageError(what + ": o número de amostras deve ser um inteiro entre 1 e 100000000");
    }
    const auto n = static_cast<std::size_t>(n_value);
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        // "0:1:5" divides by 4 and gives 0, 0.25, 0.5, 0.75, 1. A single sample is a, which avoids
        // dividing by zero.
        values[i] = n == 1 ? a : a + (b - a) * static_cast<double>(i) / static_cast<double>(n - 1);
    }
    // Rounding in the formula could miss b slightly, so the last sample is set to it exactly.
    if (n > 1) values.back() = b;
    return values;
}

Json json_number(double value) {
    if (std::isnan(value)) return nullptr;
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return value;
}

Json json_array(std::span<const double> values) {
    Json array = Json::array();
    for (const double v : values) array.push_back(json_number(v));
    return array;
}

void print_json(const Json& value) {
    // An indent of -1 keeps the output on one line, and "replace" substitutes invalid UTF-8, where
    // the default handler would throw.
    std::cout << value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

const std::vector<CliCommand>& commands() { return registry(); }

CommandRegistration::CommandRegistration(CliCommand command) { registry().push_back(std::move(command)); }

}  // namespace velorim::cli
