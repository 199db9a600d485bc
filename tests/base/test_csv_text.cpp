// CSV text as the exports write it: RFC 4180 quoting, and numbers that read back exactly.
#include "base/csv_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

// Spaces, parentheses, '=' and non-ASCII letters need no quotes; a comma, a quote or a line break
// does. Quotes inside are doubled.
TEST(CsvText, FieldsAreQuotedOnlyWhenTheyMustBe) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {{"Dados", "Dados"},
                 {"Ajuste total  (R²=0.9843)", "Ajuste total  (R²=0.9843)"},
                 {"a, b", "\"a, b\""},
                 {"diz \"oi\"", "\"diz \"\"oi\"\"\""},
                 {"linha\nnova", "\"linha\nnova\""},
                 {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(velorim::csv_field(c.text), c.field) << c.text;
}

TEST(CsvText, NumbersReadBackExactly) {
    for (const double v : {0.1, -2.5e-300, 1.0 / 3.0, 6.02214076e23, 0.0}) {
        // Exact equality on purpose: 1.0 / 3.0 needs enough digits to return to the same double.
        EXPECT_EQ(std::strtod(velorim::csv_number(v).c_str(), nullptr), v) << v;
    }
    // NaN has no text and leaves the field empty, whereas an infinity is written out.
    EXPECT_EQ(velorim::csv_number(std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(velorim::csv_number(-std::numeric_limits<double>::infinity()), "-inf");
}
