// velorim-cli render runs the thermal-lens averages as their buttons do: the listed files, or the
// cycles of the --data file, with the figure's description and the exit status.
#include "support/cli_run.h"
#include "support/files.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using nlohmann::json;

const std::string EXPERIMENTAL = "'" VELORIM_FIXTURES_DIR "/ui/experimental_defaults.vlr'";

using velorim::test_support::temp_path;

// The Shen transient with offset, I_p = 1, tc = 4 ms, C = 0.05, on 400 samples.
std::string write_transient(const std::string& name, double theta) {
    // The path is returned without quotes, so the callers add them in the command line.
    const std::string path = temp_path(name);
    std::ofstream out(path);
    for (int i = 0; i < 400; ++i) {
        // Time starts at 1e-4 and not at 0, which keeps the division by t below finite; i = 399
        // lands on 0.2.
        const double t = 1e-4 + (0.2 - 1e-4) * i / 399.0;
        // With theta = 0.1 the last sample, t = 0.2, gives d = 1 - 0.1 / 1.04 = 0.9038, and 0.8669
        // is written once the offset is added.
        const double d = 1.0 - theta / (1.0 + 2.0 * 0.004 / t);
        char line[96];
        std::snprintf(line, sizeof line, "%.12g\t%.12g\n", t, d * d + 0.05);
        out << line;
    }
    // The stream is closed when the function returns, so the file is complete before a command
    // opens it.
    return path;
}

json read_json(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

TEST(CliRenderThermalLens, FileAverageWithItsFit) {
    const std::string a = write_transient("a.txt", 0.1), b = write_transient("b.txt", 0.1);
    const std::string figure = temp_path("avg.json");
    const CliRun run = run_cli("render " + EXPERIMENTAL + " --action tl-average --files '" + a + "' '" + b +
                               "' --figure-json '" + figure + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    // The axes are copied out, because the document they come from is a temporary that ends with
    // this statement.
    const json axes = read_json(figure)["axes"].at(0);
    EXPECT_EQ(axes["title"], "Lente Térmica — Média de 2 medição(ões)");
    std::vector<std::string> labels;
    for (const auto& line : axes["lines"]) labels.push_back(line["label"]);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Média  (n=2)"), labels.end());
    // The files follow the model with no noise and are identical, so their mean is the same curve
    // and R² rounds to 1.00000.
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Ajuste LT  (R²=1.00000)"), labels.end());
}

TEST(CliRenderThermalLens, FailuresGoToStderrWithStatusOne) {
    const std::string a = write_transient("c.txt", 0.1);
    struct Case {
        std::string arguments;
        std::string message;
    };
    // The files have two columns, so column 7 leaves no usable measurement to average. The second
    // case has no --data, so there is no signal to take cycles from.
    const Case cases[] = {
        {"--set tl_col_y=7 --action tl-average --files '" + a + "'", "Erro na Média TL: Nenhum arquivo TL válido foi carregado."},
        {"--action tl-intra", "Aviso: Carregue um arquivo de dados primeiro (aba Gráfico)."},
    };
    for (const Case& c : cases) {
        const CliRun run = run_cli("render " + EXPERIMENTAL + " " + c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

}  // namespace
