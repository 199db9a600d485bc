/*
 * Pins down how loosely formatted text becomes a table of numeric channels, and when it is refused
 * instead. Lines are read as rows of numbers, the commonest row width decides the number of
 * channels, and rows of another width are dropped. The tests go from single lines to whole files,
 * encodings, arbitrary splits of the input, binary data and extreme sizes. Most of them turn the
 * table back into rows, so that the expected values read like the input text. The incremental
 * parser takes its pieces in file order and gives up the table on finish().
 */
#include "core/experimental/readers/text_reader.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include "support/files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <limits>
#include <string>
#include <vector>

using velorim::experimental::DataTable;
using velorim::experimental::parse_text_table;
using velorim::experimental::TextTableParser;

namespace {

// Transposes the channels into rows, taking them in channel order. No channel may hold more values
// than row_count(), since that count sizes the result; a shorter channel would leave its later
// rows short, and a comparison would then fail.
std::vector<std::vector<double>> rows_of(const DataTable& t) {
    std::vector<std::vector<double>> rows(t.row_count());
    for (const auto& c : t.channels) {
        for (std::size_t r = 0; r < c.values.size(); ++r) rows[r].push_back(c.values[r]);
    }
    return rows;
}

std::vector<std::vector<double>> read_rows(const std::string& text) { return rows_of(parse_text_table(text)); }

// True when parsing ends in an Error. An Error with another message is still recorded as a test
// failure although the function returns true, so a caller can't mistake one refusal for another.
bool has_no_rows(const std::string& text) {
    try {
        parse_text_table(text);
    } catch (const velorim::Error& e) {
        EXPECT_STREQ(e.what(), "Arquivo sem dados (X,Y) extraíveis.");
        return true;
    }
    return false;
}

const double kInf = std::numeric_limits<double>::infinity();

// The bytes of `text` in UTF-16 with its byte-order mark, little or big endian.
std::string utf16(std::u16string_view text, bool big_endian) {
    // Neither mark contains a NUL, so the plain literals keep both bytes. The text itself has to
    // go in byte by byte, because the high byte of an ASCII character is zero in UTF-16.
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    // Working on single 16-bit units lets surrogate pairs through as two units, and also lets a
    // test write half a pair on purpose.
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    }
    return bytes;
}

}  // namespace

TEST(TextReader, SingleLines) {
    struct Case {
        // Some literals are split after a hex escape, since the digits that follow would otherwise
        // be taken into the escape.
        std::string line;
        std::vector<double> numbers;  // empty: the line yields no row
    };
    // A row needs at least two numbers, and each separated piece gives at most its first:
    // "12:30:45 9" yields 12 and 9. A comma between digits is a decimal point, so "10,20" is the
    // single number 10.2 and makes no row, whereas the commas in "1, 2" and "1,,2" separate. An
    // exponent without digits is ignored ("1.5e" is 1.5), and # starts a comment only as the first
    // mark on a line.
    const std::vector<Case> cases = {
        {"1,5;2,5", {1.5, 2.5}},
        {"1,5\t2,5", {1.5, 2.5}},
        {"1, 2", {1, 2}},
        {"10,20", {}},
        {"1.5,2.5", {}},
        {"t=0.5 s; I=3e-2 V", {0.5, 0.03}},
        {"12:30:45 9", {12, 9}},
        {"-.5 5.", {-0.5, 5}},
        {"1.5e 1E3", {1.5, 1000}},
        {"tempo intensidade", {}},
        {"# 1 2 3", {}},
        {"   # 1 2", {}},
        {"+-5 a-.5", {-5, -0.5}},
        {"5.e3 2", {5, 2}},
        {"1e999 -1e999 1e-999", {kInf, -kInf, 0}},
        {"- + . 1 2", {1, 2}},
        {"1,2,3 4", {1.2, 4}},
        {"1,,2", {1, 2}},
        {"3,5kg;4,5m", {3.5, 4.5}},
        {"1 2 # not a comment", {1, 2}},
        {";;;,,,\t\t   ", {}},
        {"1\xA0" "2 5", {12, 5}},         // a lone continuation byte is dropped, joining the digits
        {"1\xC2\xA0" "2", {1, 2}},        // no-break space separates
        {"1\xE2\x80\x83" "2", {1, 2}},    // em space separates
        {"7\xB0" ",5 8", {7.5, 8}},       // the dropped byte lets the comma sit between digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.numbers.empty()) {
            EXPECT_TRUE(has_no_rows(c.line));
        } else {
            const auto rows = read_rows(c.line);
            ASSERT_EQ(rows.size(), 1u);
            // The comparison is exact, which also works for the overflowing cases because equal
            // infinities compare equal.
            EXPECT_EQ(rows[0], c.numbers);
        }
    }
}

// The commonest row length sets the number of channels, and rows of any other length vanish whole;
// they are neither padded nor cut.
TEST(TextReader, ColumnCountRule) {
    // 3, 3, 2, 3 numbers: three channels, the short row dropped.
    auto t = parse_text_table("1 2 3\n4 5 6\n7 8\n9 10 11\n");
    // The asserted size guards the indexing below: a wrong channel count ends the test instead of
    // reading past the vector.
    ASSERT_EQ(t.channels.size(), 3u);
    EXPECT_EQ(t.channels[0].name, "Canal 1");
    EXPECT_EQ(t.channels[2].name, "Canal 3");
    EXPECT_EQ(t.channels[0].values, (std::vector<double>{1, 4, 9}));
    EXPECT_EQ(t.channels[2].values, (std::vector<double>{3, 6, 11}));
    // 2, 3, 2, 3: a tie, the length seen first wins.
    t = parse_text_table("1 2\n3 4 5\n6 7\n8 9 10\n");
    ASSERT_EQ(t.channels.size(), 2u);
    EXPECT_EQ(t.channels[1].values, (std::vector<double>{2, 7}));
    // A header with two numbers becomes a row and then loses to the data's length.
    t = parse_text_table("Amostra 12 de 2024\n0 1 2\n1 2 3\n");
    ASSERT_EQ(t.channels.size(), 3u);
    EXPECT_EQ(t.row_count(), 2u);
}

TEST(TextReader, LineEndsCommentsAndEncodings) {
    // All of these must give the rows 1 2 and 3 4. The comment "# 9 9" right after a byte-order
    // mark matters: if the mark stayed in the text, the # would no longer open the line and 9 9
    // would become a third row. The line with the lone surrogate may yield three numbers, but it
    // loses to the two-number rows. Bytes FF FE in the middle of a file are no byte-order mark.
    const std::vector<std::string> same_file = {
        "1 2\n3 4\n",
        "1 2\r\n3 4\r\n",
        "1 2\r3 4",
        "\xEF\xBB\xBF# header\n1 2\n\n   \n# 9 9\n3 4",
        "\xEF\xBB\xBF# 9 9\n1 2\n3 4\n",
        utf16(u"# 9 9\r\n1 2\r\n3 4\r\n", false),
        utf16(u"# 9 9\n1,0;2,0\n3\u20034\n", true),
        utf16(u"\U0001D465 \U0001D466\n1 2 \U0001D465\n3 4", false),
        utf16(u"1 2\n\xD800 9 9 9\n3 4\xDC00\n", true),
        "1 2\n\xFF\xFE\n3 4\n",
        "x y\r\n1,0;2,0\r\n3;4\r\n",
    };
    for (const auto& text : same_file) {
        SCOPED_TRACE(text);
        const auto rows = read_rows(text);
        EXPECT_EQ(rows, (std::vector<std::vector<double>>{{1, 2}, {3, 4}}));
    }
    // A CR LF split across two feeds is still one line end.
    TextTableParser parser;
    parser.feed("1 2\r");
    parser.feed("\n3 4");
    // The last line has no line end, so finish() must still take it in as a row.
    EXPECT_EQ(parser.finish().row_count(), 2u);
}

// Every text is cut at each position into three pieces whose middle one is 0 to 3 bytes long. The
// cuts therefore fall inside byte-order marks, CR LF pairs, multi-byte characters, surrogate pairs
// and numbers. Limiting the middle piece keeps the number of runs proportional to the text length
// instead of its square.
TEST(TextReader, ResultDoesNotDependOnChunking) {
    const std::vector<std::string> texts = {
        "t=0,5 s;\xC3\xA9 1e-3\r\n-.25  7,5e2 x\n# c\n1,5;2\xB0" "C\r3 4 5\n",
        "\xEF\xBB\xBF# 1 2\n5 6\n",
        utf16(u"# 1 2\n5,5 \U0001D465 6\n", true),
        utf16(u"# 1 2\n5,5 \U0001D465 6\n", false),
    };
    for (const auto& text : texts) {
        const auto whole = read_rows(text);
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            for (std::size_t cut2 = cut; cut2 <= std::min(text.size(), cut + 3); ++cut2) {
                TextTableParser parser;
                parser.feed(std::string_view(text).substr(0, cut));
                parser.feed(std::string_view(text).substr(cut, cut2 - cut));
                // A cut at text.size() is valid for substr and gives an empty view, so empty feeds
                // are exercised too.
                parser.feed(std::string_view(text).substr(cut2));
                EXPECT_EQ(rows_of(parser.finish()), whole) << "cuts at " << cut << ", " << cut2;
            }
        }
    }
}

TEST(TextReader, FilesWithoutRows) {
    // "1,2,3" is one piece and reads as 1.2 alone, and "3,4" reads as 3.4, so no line here reaches
    // the two numbers that a row needs.
    for (const std::string text : {"", "# only\n# comments\n", "1,2,3\n4,5,6\n", "1.5,2.5\n3,4\n", ";;;;\n,,,,\n"}) {
        EXPECT_TRUE(has_no_rows(text)) << text;
    }
}

// Binary files hold digit bytes that would otherwise read as a table of noise; a NUL byte tells
// them from text wherever it sits, also past the first read chunk.
TEST(TextReader, BinaryFilesAreRefused) {
    std::string random_bytes(4096, '\0');
    // Unsigned arithmetic wraps by definition, so the fixed start value gives the same bytes on
    // every platform. Among 4096 bytes about 16 zeros are to be expected.
    std::uint32_t state = 12345;
    for (char& c : random_bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    // Builds 3 MiB of the line "1 2" by overwriting three of every four newlines, then puts one
    // NUL ten bytes before the end. A check of the beginning alone would take the file for text.
    std::string late_nul(3 << 20, '\n');
    for (std::size_t i = 0; i + 4 < late_nul.size(); i += 4) late_nul.replace(i, 3, "1 2");
    late_nul[late_nul.size() - 10] = '\0';
    // The explicit lengths are needed because a string built from a plain literal would stop at
    // its first NUL.
    for (const std::string& text : {std::string("1\0" "2 3\n4 5 6\n", 11), std::string("\0\0\0", 3), random_bytes}) {
        try {
            parse_text_table(text);
            ADD_FAILURE() << "read as text";
        } catch (const velorim::Error& e) {
            EXPECT_STREQ(e.what(), "Arquivo binário, não texto: contém bytes nulos.");
        }
    }
    EXPECT_THROW(velorim::experimental::read_text_table(velorim::test_support::write_temp_file("nul_late.txt", late_nul)),
                 velorim::Error);
}

TEST(TextReader, HugeTokenKeepsItsValue) {
    // A number far longer than any buffer: 2000 digits then a point reads as 1e1999 = inf, and
    // a long fraction keeps its leading digits.
    EXPECT_EQ(read_rows("1" + std::string(1999, '0') + " 2")[0][0], kInf);
    EXPECT_DOUBLE_EQ(read_rows("0." + std::string(3000, '3') + " 2")[0][0], 1.0 / 3.0);
    // Taken alone, the 1501 digits overflow a double; the value is 1 only if digits and exponent
    // are combined before the range is judged.
    EXPECT_DOUBLE_EQ(read_rows("1" + std::string(1500, '0') + "e-1500 2")[0][0], 1.0);
}

TEST(TextReader, AgreesWithAPlainRenderingOfTheRulesOnRandomFiles) {
    // Files and tables from gen_text_reader_fixtures.py.
    const std::string dir = std::string(VELORIM_FIXTURES_DIR) + "/experimental/text_reader/";
    for (int i = 0; i < 40; ++i) {
        char stem[16];
        std::snprintf(stem, sizeof stem, "case_%02d", i);
        SCOPED_TRACE(stem);
        std::ifstream expected_file(dir + stem + ".expected");
        ASSERT_TRUE(expected_file);
        std::vector<std::vector<double>> expected;
        std::string line;
        // A line "none" in the expected file means that the text must be refused; from then on no
        // rows are collected.
        bool none = false;
        while (std::getline(expected_file, line)) {
            if (line == "none") none = true;
            std::istringstream words(line);
            std::vector<double> row;
            std::string w;
            while (!none && words >> w) {
                double v = 0.0;
                // from_chars ignores the locale, so the point stays the decimal sign whatever the
                // machine's settings, and it gives the nearest double, which the exact comparison
                // below relies on.
                std::from_chars(w.data(), w.data() + w.size(), v);
                row.push_back(v);
            }
            if (!none) expected.push_back(row);
        }
        try {
            const auto rows = rows_of(velorim::experimental::read_text_table(dir + stem + ".txt"));
            // Getting here means that the file was read, which is wrong for a "none" case; the
            // catch below checks the opposite.
            EXPECT_FALSE(none);
            EXPECT_EQ(rows, expected);
        } catch (const velorim::Error& e) {
            EXPECT_TRUE(none) << e.what();
        }
    }
}

// The limit applies to the winning width, not to every row. Two rows of 20000 numbers beat one row
// of 2 and are refused, while a single wide row loses to two short ones and is simply dropped.
TEST(TextReader, RowsWiderThanAnyTableAreRefused) {
    std::string wide;
    for (int i = 0; i < 20000; ++i) wide += "1 ";
    try {
        parse_text_table(wide + "\n" + wide + "\n1 2\n");
        ADD_FAILURE();
    } catch (const velorim::Error& e) {
        EXPECT_STREQ(e.what(), "Arquivo com colunas demais: 20000 números por linha (o limite é 16384).");
    }
    EXPECT_EQ(parse_text_table(wide + "\n1 2\n3 4\n").channels.size(), 2u);
    // A row far past the limit counts to the end for the message, and a later winning width
    // still reads its own numbers.
    EXPECT_EQ(rows_of(parse_text_table("7 8\n" + wide + wide + "\n1 2\n" + wide)),
              (std::vector<std::vector<double>>{{7, 8}, {1, 2}}));
    try {
        // Without a line end between them, the pieces form one row of 20000 + 20000 + 1 numbers,
        // and the message must give the full count even though it lies far beyond the limit.
        parse_text_table(wide + wide + "5");
        ADD_FAILURE();
    } catch (const velorim::Error& e) {
        EXPECT_STREQ(e.what(), "Arquivo com colunas demais: 40001 números por linha (o limite é 16384).");
    }
}
