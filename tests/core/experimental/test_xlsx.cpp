#include "core/experimental/experimental_engine.h"
#include "core/experimental/readers/xlsx_styles.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velorim::experimental::ExperimentalEngine;

namespace {

std::string book(const std::string& name) { return std::string(VELORIM_FIXTURES_DIR) + "/experimental/xlsx/" + name; }

std::vector<std::vector<double>> columns_of(const ExperimentalEngine& engine) {
    std::vector<std::vector<double>> out;
    for (const auto& c : engine.df->channels) out.push_back(c.values);
    return out;
}

std::string load_error(const std::string& path) {
    ExperimentalEngine engine;
    try {
        engine.load_file(path);
    } catch (const velorim::Error& e) {
        return e.what();
    }
    return {};
}

}  // namespace

TEST(Xlsx, TablesTheReaderBuilds) {
    struct Case {
        std::string file;
        std::vector<std::vector<double>> columns;
    };
    const std::vector<Case> cases = {
        // The title row goes; decimal commas in shared and inline text parse; formulas give their cached value.
        {"titled.xlsx", {{0, 1, 0.002}, {1.5, 2.25, 3}, {3.25, 7.5, 100}, {4.875, 16.875, 300}}},
        // Rows with a date (built-in or custom format), a boolean or an error are dropped.
        {"dates.xlsx", {{1, 4, 7}, {10, 40, 70}, {100, 400, 700}}},
        // The first sheet in workbook order, used range from C3, prefixed tags.
        {"workbook_order.xlsx", {{3, 4, 5}, {9, 16, 25}}},
        {"empty_rows.xlsx", {{1.5}, {2.5}}},
        // Rows and cells that state their place beside others that leave it implied.
        {"mixed_references.xlsx", {{1, 2, 3, 4}, {10, 20, 30, 40}}},
        // Z, AA and AB are three neighbouring columns.
        {"past_z.xlsx", {{1, 2, 3}, {10, 20, 30}, {100, 200, 300}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ExperimentalEngine engine;
        const auto names = engine.load_file(book(c.file));
        ASSERT_EQ(names.size(), c.columns.size());
        EXPECT_EQ(names.front(), "Canal 1");
        EXPECT_EQ(columns_of(engine), c.columns);
    }
}

TEST(Xlsx, BadWorkbooksFailWithAReason) {
    const std::string prefix = "Falha na Extração de Dados: ";
    struct Case {
        std::string file;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"empty_column.xlsx", "Nenhum dado numérico encontrado."},
        {"text_column.xlsx", "Nenhum dado numérico encontrado."},
        {"bomb.xlsx", "A planilha é grande demais: a parte \"xl/worksheets/sheet1.xml\" passa de 128 MB descompactada."},
        {"corrupt_xml.xlsx", "A planilha está corrompida (XML inválido em \"xl/worksheets/sheet1.xml\")."},
    };
    for (const auto& c : cases) EXPECT_EQ(load_error(book(c.file)), prefix + c.reason) << c.file;
}

TEST(Xlsx, DateFormatCodes) {
    using velorim::experimental::is_date_format_code;
    for (const char* code : {"dd/mm/yyyy", "h:mm:ss", "[h]:mm", "mmm-yy", "yyyy\\-mm\\-dd", "[$-416]d \"de\" mmmm"}) {
        EXPECT_TRUE(is_date_format_code(code)) << code;
    }
    for (const char* code : {"General", "0.00", "#,##0.00 \"dias\"", "[Red]0.00", "0.00E+00", "_(* #,##0_)", "0%;[Red]-0%"}) {
        EXPECT_FALSE(is_date_format_code(code)) << code;
    }
}
