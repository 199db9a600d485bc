/*
 * Parses text fixtures into ReferenceCase records and measures how far a computed series is from
 * its reference. Each "case" line opens a record, and the rows after it belong to that record
 * until the next one. A file that cannot be opened gives an empty list, so callers must check for
 * that before looping, or their test passes without comparing anything.
 */
#pragma once
// Reads the reference cases written by tests/core/experimental/gen_signal_fixtures.py: a line
// "case NAME key=value ..." followed by named rows of numbers.
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct ReferenceCase {
    std::string name;
    std::map<std::string, double> params;
    std::map<std::string, std::vector<double>> rows;
};

inline double parse_reference_number(const std::string& word) {
    double v = 0.0;
    // Independent of the locale, unlike stream extraction. A word that is not a number leaves v at
    // 0.0.
    std::from_chars(word.data(), word.data() + word.size(), v);
    return v;
}

inline std::vector<ReferenceCase> read_reference_cases(const std::string& file) {
    std::ifstream in(std::string(VELORIM_FIXTURES_DIR) + "/experimental/" + file);
    std::vector<ReferenceCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "case") {
            cases.emplace_back();
            words >> cases.back().name;
            std::string kv;
            while (words >> kv) {
                const auto eq = kv.find('=');
                cases.back().params[kv.substr(0, eq)] = parse_reference_number(kv.substr(eq + 1));
            }
        } else if (!cases.empty()) {
            std::string w;
            // Looks the row up by name, so a name repeated within one case appends to the same
            // series.
            auto& values = cases.back().rows[key];
            while (words >> w) values.push_back(parse_reference_number(w));
        }
    }
    return cases;
}

// Largest |a − b| over the largest |b|: agreement relative to the signal's scale.
inline double scaled_difference(const std::vector<double>& a, const std::vector<double>& b) {
    // Needs a at least as long as b, and a non-zero value in b to divide by. For a = {1, 2.1} and
    // b = {1, 2} the result is 0.1 / 2 = 0.05.
    double diff = 0.0;
    double scale = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        diff = std::fmax(diff, std::abs(a[i] - b[i]));
        scale = std::fmax(scale, std::abs(b[i]));
    }
    return diff / scale;
}
