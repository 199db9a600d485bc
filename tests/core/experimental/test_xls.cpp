#include "core/experimental/experimental_engine.h"
#include "core/experimental/readers/xls_flag_cells.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using velorim::experimental::ExperimentalEngine;

namespace {

const std::string kDir = std::string(VELORIM_FIXTURES_DIR) + "/experimental/xls/";

std::vector<std::vector<double>> columns_of(const ExperimentalEngine& engine) {
    std::vector<std::vector<double>> columns;
    for (const auto& c : engine.df->channels) columns.push_back(c.values);
    return columns;
}

}  // namespace

// titled.xls comes from gen_xls_fixtures.py (python3-xlwt).
TEST(Xls, FirstSheetNumbersWithTitleDateBooleanAndErrorRowsDropped) {
    ExperimentalEngine engine;
    const auto names = engine.load_file(kDir + "titled.xls");
    ASSERT_EQ(names, (std::vector<std::string>{"Canal 1", "Canal 2"}));
    // The decimal-comma text cell reads as 3.5, the decoy second sheet is not read, the rows
    // holding TRUE, FALSE or #DIV/0! are dropped like any non-numeric cell, and the whole
    // numbers 1 and 0 stay.
    EXPECT_EQ(columns_of(engine), (std::vector<std::vector<double>>{{0, 1, 2, 3, 1, 0}, {1.5, 2.25, 3.5, 4.75, 5.5, 8.25}}));
}

TEST(Xls, BooleanAndErrorCellsAreFoundByTheirRecord) {
    std::ifstream in(kDir + "titled.xls", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const auto cells = velorim::experimental::xls_flag_cells(bytes.str());
    // TRUE at row 6, FALSE at row 9, #DIV/0! (error code 7) at row 10, all in the first column.
    ASSERT_EQ(cells.size(), 3u);
    std::vector<std::vector<unsigned>> found;
    for (const auto& c : cells) found.push_back({c.row, c.column, c.value, c.error});
    EXPECT_EQ(found, (std::vector<std::vector<unsigned>>{{6, 0, 1, 0}, {9, 0, 0, 0}, {10, 0, 7, 1}}));
    for (const std::string& junk : {std::string(), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"), std::string(600, '\xFF')}) {
        EXPECT_TRUE(velorim::experimental::xls_flag_cells(junk).empty());
    }
}

// Damaged workbooks on which FreeXL double-frees or reads out of bounds: the reader's process
// dies, the program reports it and keeps what it had loaded.
TEST(Xls, AReaderCrashBecomesAMessage) {
    ExperimentalEngine engine;
    engine.load_file(kDir + "titled.xls");
    for (const char* name : {"damaged_double_free.xls", "damaged_segfault.xls"}) {
        try {
            engine.load_file(kDir + name);
            ADD_FAILURE() << name;
        } catch (const velorim::Error& e) {
            EXPECT_STREQ(e.what(), "Falha na Extração de Dados: O leitor de planilhas .xls falhou neste arquivo: ele está "
                                   "corrompido ou não é uma planilha .xls.")
                << name;
        }
    }
    EXPECT_EQ(columns_of(engine)[1].size(), 6u);
}
