#include "core/experimental/experimental_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velorim::experimental::ExperimentalEngine;

// titled.xls comes from gen_xls_fixtures.py (python3-xlwt).
TEST(Xls, FirstSheetNumbersWithTitleAndDateRowsDropped) {
    ExperimentalEngine engine;
    const auto names = engine.load_file(std::string(VELORIM_FIXTURES_DIR) + "/experimental/xls/titled.xls");
    ASSERT_EQ(names, (std::vector<std::string>{"Canal 1", "Canal 2"}));
    std::vector<std::vector<double>> columns;
    for (const auto& c : engine.df->channels) columns.push_back(c.values);
    // The decimal-comma text cell reads as 3.5 and the decoy second sheet is not read. FreeXL hands
    // a boolean cell over as the integer 1 with nothing to tell it apart, so that row stays.
    EXPECT_EQ(columns, (std::vector<std::vector<double>>{{0, 1, 2, 1, 3}, {1.5, 2.25, 3.5, 10, 4.75}}));
}
