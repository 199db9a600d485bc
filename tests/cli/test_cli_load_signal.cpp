// velorim-cli load and signal: the table in file order, and the drawing's processing chain.
#include "support/cli_run.h"
#include "support/files.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string write_data(const std::string& name, const std::string& text) {
    return velorim::test_support::write_temp_file(name, text);
}

// y = x² + 1 at x = 0..6, written out of order with a header and decimal commas.
const char* const kParabola = "tempo;sinal\n0;1\n2;5\n1;2\n3;10\n4;17\n5;26\n6;37\n";

}  // namespace

TEST(CliLoad, ChannelsAndColumnsInFileOrder) {
    const auto path = write_data("load.csv", "# x y z\n3,5;1;9\n1,5;2;8\n");
    const CliRun run = run_cli("load '" + path + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out),
              nlohmann::json::parse(R"({"channels": ["Canal 1", "Canal 2", "Canal 3"], "columns": [[3.5, 1.5], [1.0, 2.0], [9.0, 8.0]]})"));
    const CliRun bad = run_cli("load '" + write_data("empty.txt", "# nada\n") + "'");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "Falha na Extração de Dados: Arquivo sem dados (X,Y) extraíveis.\n");
}

TEST(CliSignal, ChainAndOperations) {
    const auto path = "'" + write_data("parabola.csv", kParabola) + "' --x 'Canal 1' --y 'Canal 2'";
    struct Case {
        std::string options;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"", R"({"x": [0, 1, 2, 3, 4, 5, 6], "y": [1, 2, 5, 10, 17, 26, 37]})"},
        // Clip first, then peak normalisation on what is left.
        {"--clip 1:2 --norm Pico", R"({"x": [1, 2], "y": [0.4, 1.0]})"},
        // Linear baseline through the end points of the clipped range.
        {"--clip 2:4 --baseline Linear", R"({"x": [2, 3, 4], "y": [0.0, -1.0, 0.0]})"},
        {"--area", R"({"area": 78.0})"},
        {"--clip 0:2 --cumulative", R"({"x": [0, 1, 2], "y": [0.0, 1.5, 5.0]})"},
        {"--clip 0:2 --derivative", R"({"x": [0, 1, 2], "y": [1.0, 2.0, 3.0]})"},
        // A cubic passes the smoothing unchanged.
        {"--smooth 5", R"({"x": [0, 1, 2, 3, 4, 5, 6], "y": [1, 2, 5, 10, 17, 26, 37]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const CliRun run = run_cli("signal " + path + " " + c.options);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto got = nlohmann::json::parse(run.out);
        const auto want = nlohmann::json::parse(c.expected);
        ASSERT_EQ(got.size(), want.size());
        for (const auto& [key, values] : want.items()) {
            if (values.is_number()) {
                EXPECT_NEAR(got[key].get<double>(), values.get<double>(), 1e-9);
                continue;
            }
            ASSERT_EQ(got[key].size(), values.size()) << key;
            for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(got[key][i].get<double>(), values[i].get<double>(), 1e-9) << key;
        }
    }
}

TEST(CliSignal, Failures) {
    const auto path = "'" + write_data("failures.csv", kParabola) + "'";
    const CliRun column = run_cli("signal " + path + " --x 'Canal 1' --y 'Canal 3'");
    EXPECT_EQ(column.status, 1);
    EXPECT_EQ(column.err, "Colunas inválidas ou arquivo não carregado.\n");
    EXPECT_EQ(run_cli("signal " + path + " --x 'Canal 1' --y 'Canal 2' --area --derivative").status, 2);
    EXPECT_EQ(run_cli("signal " + path + " --x 'Canal 1' --y 'Canal 2' --clip 3").status, 2);
    // A failing baseline leaves the signal as it was, as the drawing does.
    const CliRun als = run_cli("signal " + path + " --x 'Canal 1' --y 'Canal 2' --clip 0:1 --baseline ALS");
    ASSERT_EQ(als.status, 0);
    EXPECT_EQ(nlohmann::json::parse(als.out)["y"], nlohmann::json::parse("[1.0, 2.0]"));
}
