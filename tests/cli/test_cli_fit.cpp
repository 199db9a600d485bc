// velorim-cli fit: catalogue fits and thermal-lens fits of a file's channels, and expression
// models checked against the NIST StRD nonlinear regression suite.
#include "cli_run.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string nist(const std::string& file) { return std::string(VELORIM_FIXTURES_DIR) + "/external/nist/" + file; }

std::string joined(const nlohmann::json& values) {
    std::string text;
    char buffer[40];
    for (const auto& v : values) {
        std::snprintf(buffer, sizeof buffer, "%.17g", v.get<double>());
        text += (text.empty() ? "" : ",") + std::string(buffer);
    }
    return text;
}

// The NIST model text in the expression language: "^" is written "**" and atan "arctan".
std::string expression_of(const std::string& model) {
    std::string rhs = model.substr(model.find('=') + 1);
    std::string out;
    for (const char c : rhs) out += c == '^' ? std::string("**") : std::string(1, c);
    for (auto at = out.find("atan("); at != std::string::npos; at = out.find("atan(", at + 6)) out.replace(at, 4, "arctan");
    return out;
}

// Fewest correct significant digits over the parameters (log relative error, capped at 15).
double significant_digits(const nlohmann::json& got, const nlohmann::json& certified) {
    double digits = 15;
    for (std::size_t i = 0; i < certified.size(); ++i) {
        const double c = certified[i].get<double>();
        const double p = got[i].is_number() ? got[i].get<double>() : std::nan("");
        const double rel = std::abs(p - c) / std::abs(c);
        digits = std::min(digits, std::isnan(rel) ? 0.0 : -std::log10(std::max(rel, 1e-15)));
    }
    return digits;
}

}  // namespace

TEST(CliFit, NistSuiteThroughExpressions) {
    std::ifstream file(nist("index.json"));
    const auto index = nlohmann::json::parse(file);
    std::string higher_table;
    for (const auto& set : index) {
        if (!set["response_transform"].is_null()) continue;  // Nelson fits log(y) of two predictors
        const std::string name = set["name"];
        const std::string difficulty = set["difficulty"];
        std::string names;
        for (std::size_t i = 1; i <= set["certified"].size(); ++i) names += (i > 1 ? "," : "") + ("b" + std::to_string(i));
        for (const char* start : {"start1", "start2"}) {
            SCOPED_TRACE(name + " " + start);
            const CliRun run = run_cli("fit '" + nist(set["file"]) + "' --x 'Canal 1' --y 'Canal 2' --expr '" +
                                       expression_of(set["model"]) + "' --names '" + names + "' --p0 '" +
                                       joined(set[start]) + "'");
            double digits = 0;
            if (run.status == 0) digits = significant_digits(nlohmann::json::parse(run.out)["popt"], set["certified"]);
            if (difficulty == "higher" && std::string(start) == "start1") {
                char row[120];
                std::snprintf(row, sizeof row, "  %-9s %5.1f digits\n", name.c_str(), digits);
                higher_table += row;
            }
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_GE(digits, 6.0);
        }
    }
    std::printf("Higher difficulty, start 1:\n%s", higher_table.c_str());
}

TEST(CliFit, CatalogueAndThermalLensModels) {
    const std::string data = std::string(VELORIM_SOURCE_DIR) + "/bench/peer/data/";
    CliRun run = run_cli("fit '" + data + "fit_gauss_2000.tsv' --x 'Canal 1' --y 'Canal 2' --model Gaussiano");
    ASSERT_EQ(run.status, 0) << run.err;
    auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["model"], "Gaussiano");
    EXPECT_EQ(json["labels"], nlohmann::json::parse(R"(["A", "μ", "σ"])"));
    EXPECT_NEAR(json["popt"][1].get<double>(), 1.2, 0.01);
    EXPECT_EQ(json["text"].get<std::string>().rfind("Modelo: Gaussiano\nR² = 0.99", 0), 0u);

    run = run_cli("fit '" + data + "fit_gauss_2000.tsv' --x 'Canal 1' --y 'Canal 2' --model Nenhum");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(nlohmann::json::parse(run.out), nlohmann::json::parse(R"({"fit": null})"));

    run = run_cli("fit '" + data + "thermal_lens_5000.tsv' --x 'Canal 1' --y 'Canal 2' --model 'Lente Térmica (Shen Completo)' --m 2 --beam 1e-4");
    ASSERT_EQ(run.status, 0) << run.err;
    json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["model"], "Lente Térmica (Shen Completo)");
    EXPECT_EQ(json["extra"]["M"], 2.0);
    EXPECT_TRUE(json["extra"].contains("D"));
    EXPECT_NE(json["equation"].get<std::string>().find("\nm=2  M=2  V=1\n"), std::string::npos);

    // The robust fit of a record without x span fails with its two-line message.
    const std::string flat = testing::TempDir() + "velorim_flat_x.txt";
    std::ofstream(flat) << "1 5\n1 4\n1 3\n1 2\n";
    run = run_cli("fit '" + flat + "' --x 'Canal 1' --y 'Canal 2' --model 'Lente Térmica (Shen)' --tl-robust");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Ajuste de Lente Térmica falhou em todos os pontos de partida.\n"
                       "Verifique se os dados correspondem a um sinal I(t) de LT.\n");
    std::remove(flat.c_str());
}

TEST(CliFit, ExpressionOptionsAndFailures) {
    const std::string data = std::string(VELORIM_SOURCE_DIR) + "/bench/peer/data/fit_expdecay_2000.tsv";
    const std::string base = "fit '" + data + "' --x 'Canal 1' --y 'Canal 2' --expr 'A*exp(-x/tau)+c' --names 'A, tau, c' ";
    CliRun run = run_cli(base + "--p0 4,1,0 --method trf --lower 0,0.1,-1 --upper 10,1.5,1");
    ASSERT_EQ(run.status, 0) << run.err;
    auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["labels"], nlohmann::json::parse(R"(["A", "tau", "c"])"));
    EXPECT_NEAR(json["popt"][1].get<double>(), 1.5, 1e-6);  // held at its bound
    EXPECT_GT(json["nfev"].get<int>(), 0);

    run = run_cli(base + "--p0 4,1,0");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NEAR(nlohmann::json::parse(run.out)["popt"][1].get<double>(), 2.0, 0.02);

    run = run_cli(base + "--p0 4,1,0 --maxfev 3");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "O ajuste não convergiu dentro do limite de avaliações do modelo.\n");

    run = run_cli(base + "--p0 4,5,0 --method trf --lower 0,0.1,-1 --upper 10,1.5,1");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "O ponto de partida está fora dos limites.\n");

    EXPECT_EQ(run_cli(base + "--p0 4,1").status, 2);
    EXPECT_EQ(run_cli(base + "--p0 4,1,0 --method lm --lower 0,0,0").status, 2);
}
