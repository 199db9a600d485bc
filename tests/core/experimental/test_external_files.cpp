// Real instrument exports: what each one gives under the reader's rules.
#include "core/experimental/experimental_engine.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velorim::experimental::ExperimentalEngine;

namespace {

std::string external(const std::string& relative) { return std::string(VELORIM_FIXTURES_DIR) + "/external/" + relative; }

struct ExpectedTable {
    std::string file;
    std::size_t channels;
    std::size_t rows;
    std::vector<double> first_row;  // leading values of the first kept row, file order
    std::vector<double> last_row;
};

}  // namespace

TEST(ExternalFiles, EachLoadsAsTheRulesSay) {
    const std::vector<ExpectedTable> cases = {
        // Two tab-separated columns without header.
        {"ramanchada2/PST10_iR785_OP01_40000msx4.txt", 2, 1006, {120.387, 25850.8}, {3199.64, 1041.16}},
        {"ramanchada2/Si_HLR633_Z010_100_40sx5.txt", 2, 6034, {101.384, 468.0}, {4499.54, 325.677}},
        // "#" header, x descending.
        {"ramanchada2/nCal_Qontor785_z005H12_100_1x3s.txt", 2, 1021, {1111.108398, 1729.160645}, {-154.501953, 267.675995}},
        // B&W Tek: 88 key;value lines, semicolons and decimal commas; only the calibrated rows
        // carry all eleven fields.
        {"ramanchada2/Sil10_iR532_Probe_100_60000msx2.txt", 11, 1801, {109.0, 536.18, 18650.3, 145.99}, {1909.0, 676.32, 14786.0, 4010.28}},
        {"raman-fitting/Si_raman01.txt", 2, 1600, {-95.790799602554, 574.400024414063}, {3650.36820563613, 570.400024414063}},
        {"raman-fitting/testDW38C_pos1.txt", 2, 1600, {-94.6818902352418, 569.900024414063}, {3651.3282920794, 577.400024414063}},
        // A blank line and three garbage lines inside the spectrum are skipped.
        {"raman-fitting/wrong-values-in-lines_pos1.txt", 2, 1596, {-94.6818902352418, 569.900024414063}, {3649.48407238312, 582.0}},
        // Spanish-locale dilatometer: Latin-1 degree signs, decimal commas, fixed width.
        {"pkynetics/sample_dilatometry_data.asc", 5, 617, {2387.0, 73.03217316, 630.2064209, 0.31001109, 0.43539622},
         {3003.0, 109.99208832, 999.95263672, 0.39682505, 0.16103204}},
        // TA DSC: two header lines with three numbers and the -1 sentinel rows stay in.
        {"pkynetics/sample_dsc_tainstruments.txt", 3, 19006, {1.0, 50.0, 2.0}, {-1.0, -20.74431, 0.0}},
        // BioLogic EIS: 61 header lines, 18 tab-separated columns with a trailing tab.
        {"impedance.py/exampleDataBioLogic.mpt", 18, 43, {1000.3201, 65.470886, 0.38998979}, {0.01689554, 110.97003, 2.3458567}},
        // Gamry: the 387-row open-circuit table outnumbers the 72-row impedance table.
        {"impedance.py/exampleDataGamry.DTA", 6, 387, {0.0, 0.258333, -0.346699}, {386.0, 99.975, -0.29198}},
        // First sheet (Cycle-Tab): the title row is dropped.
        {"cellpy/custom_data_002.xlsx", 26, 14, {1.0, 2.74823, 3.03312, 3392.871}, {14.0, 0.96528, 0.96632, 1191.705}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ExperimentalEngine engine;
        const auto names = engine.load_file(external(c.file));
        ASSERT_EQ(names.size(), c.channels);
        EXPECT_EQ(names.back(), "Canal " + std::to_string(c.channels));
        ASSERT_EQ(engine.df->row_count(), c.rows);
        for (std::size_t j = 0; j < c.first_row.size(); ++j) {
            EXPECT_NEAR(engine.df->channels[j].values.front(), c.first_row[j], 1e-9 * std::abs(c.first_row[j]) + 1e-12) << j;
            EXPECT_NEAR(engine.df->channels[j].values.back(), c.last_row[j], 1e-9 * std::abs(c.last_row[j]) + 1e-12) << j;
        }
    }
}

TEST(ExternalFiles, TextColumnLosesEveryRowOfTheMockSheet) {
    // Its last column holds a test name in every row.
    ExperimentalEngine engine;
    try {
        engine.load_file(external("cellpy/mock_data_001.xlsx"));
        ADD_FAILURE();
    } catch (const velorim::Error& e) {
        EXPECT_STREQ(e.what(), "Falha na Extração de Dados: Nenhum dado numérico encontrado.");
    }
}

TEST(ExternalFiles, DescendingSpectrumComesSorted) {
    ExperimentalEngine engine;
    engine.load_file(external("ramanchada2/nCal_Qontor785_z005H12_100_1x3s.txt"));
    const auto [x, y] = engine.get_data_xy("Canal 1", "Canal 2");
    EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
    EXPECT_DOUBLE_EQ(x.front(), -154.501953);
    EXPECT_DOUBLE_EQ(y.front(), 267.675995);
}

TEST(ExampleFiles, OpenAtOnce) {
    struct Case {
        std::string file;
        std::size_t channels;
        std::size_t rows;
    };
    for (const Case& c : {Case{"raman_fundo_inclinado.txt", 2, 1500}, Case{"decaimento_ruidoso.dat", 2, 400},
                          Case{"medidas_virgula_decimal.csv", 3, 120}, Case{"planilha_com_titulo.xlsx", 2, 20}}) {
        ExperimentalEngine engine;
        EXPECT_EQ(engine.load_file(std::string(VELORIM_SOURCE_DIR) + "/examples/" + c.file).size(), c.channels) << c.file;
        EXPECT_EQ(engine.df->row_count(), c.rows) << c.file;
    }
}
