/*
 * Finds the titles above a text table by working back from its first numeric row.
 * text_file_headers decodes the head of the file, splits it into lines and gives them one by one
 * to the table parser until a line yields the expected number of channels. It then walks upwards,
 * and split_header_line tries several cuts on each line until one gives a title per channel. A
 * file that does not open and titles that do not fit both end in an empty list.
 */
#include "core/experimental/readers/column_headers.h"

#include "core/experimental/readers/text_decoder.h"
#include "core/experimental/readers/text_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <memory>

namespace velorim::experimental {

namespace {

// Headers sit near the top: the first rows of the table are looked for this far in.
constexpr std::size_t kHeadBytes = 1 << 20;
// Bounds the work as well as the search, since each line tested gets a parser of its own.
constexpr std::size_t kHeadLines = 4000;
// How far above the first row of the table a title line may be.
constexpr std::size_t kLinesAbove = 200;

constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// Trimming again after the marks lets "# Pixel" and "#Pixel" both give "Pixel".
std::string_view title_of(std::string_view piece) {
    piece = trim(piece);
    while (!piece.empty() && piece.front() == '#') piece.remove_prefix(1);
    return trim(piece);
}

// A letter of any script: ASCII letters, or any byte of a multi-byte UTF-8 character.
bool has_letter(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // isalpha is undefined for negative values, which a plain char may hold, hence the
        // unsigned copy.
        return std::isalpha(u) || u >= 0x80;
    });
}

// Empty pieces are dropped, so a trailing separator does no harm: "Pixel;Raman;" gives two titles.
// A blank title in the middle leaves the count short, and the cut is then refused.
void add_title(std::vector<std::string>& titles, std::string_view piece) {
    const auto t = title_of(piece);
    if (!t.empty()) titles.emplace_back(t);
}

std::vector<std::string> cut_at(std::string_view line, char separator) {
    std::vector<std::string> titles;
    for (std::size_t start = 0;;) {
        const auto end = line.find(separator, start);
        add_title(titles, line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return titles;
        start = end + 1;
    }
}

// Cut at every run of at least `min_run` blanks (spaces or tabs).
std::vector<std::string> cut_at_blanks(std::string_view line, std::size_t min_run) {
    std::vector<std::string> titles;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] != ' ' && line[i] != '\t') {
            ++i;
            continue;
        }
        std::size_t run_end = i;
        while (run_end < line.size() && (line[run_end] == ' ' || line[run_end] == '\t')) ++run_end;
        // A shorter run stays inside the title: with min_run 2, "Raman Shift  Counts" becomes
        // "Raman Shift" and "Counts".
        if (run_end - i >= min_run) {
            add_title(titles, line.substr(start, i - start));
            start = run_end;
        }
        i = run_end;
    }
    add_title(titles, line.substr(start));
    return titles;
}

// How many numbers the table reader finds on one line (0 or 1 when it keeps no row).
std::size_t numbers_on(std::string_view line) {
    // A fresh parser per line keeps earlier lines from influencing the count.
    TextTableParser parser;
    try {
        parser.feed(line);
        return parser.finish().channels.size();
    } catch (const std::exception&) {
        return 0;
    }
}

// Accepts line feeds, carriage returns and the pair of both as one break. The views point into
// `text`, which must outlive them unchanged.
std::vector<std::string_view> lines_of(std::string_view text, std::size_t limit) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size() && lines.size() < limit; ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size() && lines.size() < limit) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

std::vector<std::string> split_header_line(std::string_view line, std::size_t channels) {
    line = trim(line);
    if (channels == 0 || line.empty()) return {};
    // The letter test keeps a row of numbers from being taken for titles, even when its count is
    // right.
    const auto fits = [&](const std::vector<std::string>& titles) {
        return titles.size() == channels &&
               std::all_of(titles.begin(), titles.end(), [](const std::string& t) { return has_letter(t); });
    };
    for (const char separator : {'\t', ';', ','}) {
        if (line.find(separator) == std::string_view::npos) continue;
        auto titles = cut_at(line, separator);
        if (fits(titles)) return titles;
    }
    // Wider gaps are tried first, so that titles containing single spaces stay whole when the
    // columns are set further apart.
    for (const std::size_t run : {std::size_t{2}, std::size_t{1}}) {
        auto titles = cut_at_blanks(line, run);
        if (fits(titles)) return titles;
    }
    return {};
}

std::vector<std::string> text_file_headers(const std::string& path, std::size_t channels) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return {};
    std::string head(kHeadBytes, '\0');
    // Shrinks the buffer to the bytes really read, so a short file is not followed by zero bytes.
    head.resize(std::fread(head.data(), 1, head.size(), file.get()));
    TextDecoder decoder;
    std::string text(decoder.decode(head));
    text += decoder.finish();
    const auto lines = lines_of(text, kHeadLines);
    for (std::size_t first_row = 0; first_row < lines.size(); ++first_row) {
        if (numbers_on(lines[first_row]) != channels) continue;
        const std::size_t stop = first_row > kLinesAbove ? first_row - kLinesAbove : 0;
        for (std::size_t i = first_row; i-- > stop;) {
            auto titles = split_header_line(lines[i], channels);
            if (!titles.empty()) return titles;
        }
        // Later rows are not tried: the titles belong above the first row that matches.
        return {};
    }
    return {};
}

}  // namespace velorim::experimental
