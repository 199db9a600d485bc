// velorim-cli fit: catalogue fits and thermal-lens fits of a file's channels, and expression
// models checked against the NIST StRD nonlinear regression suite.
#include "support/cli_run.h"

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

// The standard errors against the certified ones, from the second (closer) start of every
// dataset. Lanczos1's
// residual sum of squares sits at its data's 13th digit, so its errors carry fewer digits.
TEST(CliFit, NistCertifiedStandardDeviations) {
    std::ifstream file(nist("index.json"));
    const auto index = nlohmann::json::parse(file);
    for (const auto& set : index) {
        if (!set["response_transform"].is_null()) continue;  // Nelson fits log(y) of two predictors
        const std::string name = set["name"];
        SCOPED_TRACE(name);
        std::string names;
        for (std::size_t i = 1; i <= set["certified"].size(); ++i) names += (i > 1 ? "," : "") + ("b" + std::to_string(i));
        const CliRun run = run_cli("fit '" + nist(set["file"]) + "' --x 'Canal 1' --y 'Canal 2' --expr '" +
                                   expression_of(set["model"]) + "' --names '" + names + "' --p0 '" +
                                   joined(set["start2"]) + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        const auto json = nlohmann::json::parse(run.out);
        EXPECT_GE(significant_digits(json["stderr"], set["certified_sd"]), name == "Lanczos1" ? 2.0 : 4.0);
        // Rat43's listed degrees of freedom (9) disagree with its 15 samples and 4 parameters and
        // with its own residual standard deviation, which fits 11.
        EXPECT_EQ(json["stats"]["dof"], set["n_obs"].get<int>() - set["n_params"].get<int>());
        const double tolerance = name == "Lanczos1" ? 1e-2 : 1e-6;
        const double rss = set["certified_rss"].get<double>(), sd = set["certified_residual_sd"].get<double>();
        EXPECT_NEAR(json["stats"]["ssr"].get<double>(), rss, tolerance * rss);
        EXPECT_NEAR(json["stats"]["chi2_red"].get<double>(), sd * sd, tolerance * sd * sd);
    }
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

    // Beside the values, what the record says about them: 2000 samples, three parameters.
    EXPECT_EQ(json["stats"]["n"], 2000);
    EXPECT_EQ(json["stats"]["p"], 3);
    EXPECT_EQ(json["stats"]["dof"], 1997);
    EXPECT_EQ(json["stats"]["identifiable"], true);
    ASSERT_EQ(json["stderr"].size(), 3u);
    ASSERT_EQ(json["ci95"].size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const double value = json["popt"][i].get<double>(), error = json["stderr"][i].get<double>();
        EXPECT_GT(error, 0.0);
        EXPECT_LT(json["ci95"][i][0].get<double>(), value);
        EXPECT_GT(json["ci95"][i][1].get<double>(), value);
        EXPECT_NEAR(json["covariance"][i][i].get<double>(), error * error, 1e-9 * error * error);
    }

    // A fit that yields nothing says why, on stderr, with status 1.
    struct Failure {
        std::string file, model, message;
    };
    const std::string tiny = testing::TempDir() + "velorim_two_samples.txt";
    std::ofstream(tiny) << "1 5\n2 4\n";
    for (const Failure& f : {Failure{data + "fit_gauss_2000.tsv", "Nenhum", "Modelo de ajuste desconhecido: \"Nenhum\".\n"},
                             Failure{tiny, "Gaussiano", "O ajuste não convergiu.\n"}}) {
        SCOPED_TRACE(f.model);
        run = run_cli("fit '" + f.file + "' --x 'Canal 1' --y 'Canal 2' --model '" + f.model + "'");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, f.message);
    }
    std::remove(tiny.c_str());

    run = run_cli("fit '" + data + "thermal_lens_5000.tsv' --x 'Canal 1' --y 'Canal 2' --model 'Lente Térmica (Shen Completo)' --m 2 --beam 1e-4");
    ASSERT_EQ(run.status, 0) << run.err;
    json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["model"], "Lente Térmica (Shen Completo)");
    EXPECT_EQ(json["extra"]["M"], 2.0);
    EXPECT_TRUE(json["extra"].contains("D"));
    EXPECT_NE(json["equation"].get<std::string>().find("\nm=2  M=2  V=1\n"), std::string::npos);
    EXPECT_EQ(json["stats"]["p"], 3);
    EXPECT_EQ(json["stderr"].size(), 3u);

    // On this record (made with I_p = 1, θ = 0.1, tc = 0.002, C = 0.01) the simple form's errors are
    // scipy's (gen_thermal_lens_errors.py); the offset form trades I_p for C along a ridge the
    // record cannot resolve, and says so.
    const std::string lens = "fit '" + data + "thermal_lens_5000.tsv' --x 'Canal 1' --y 'Canal 2' --tl-robust --model ";
    run = run_cli(lens + "'Lente Térmica (Shen)'");
    ASSERT_EQ(run.status, 0) << run.err;
    json = nlohmann::json::parse(run.out);
    const double scipy_stderr[] = {0.0003653786555, 0.0001572947805, 7.894222543e-06};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(json["stderr"][i].get<double>(), scipy_stderr[i], 1e-6 * scipy_stderr[i]) << i;
    EXPECT_EQ(json["stats"]["identifiable"], true);
    EXPECT_EQ(json["stats"]["n"], 5000);
    run = run_cli(lens + "'Lente Térmica + Offset'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out)["stats"]["identifiable"], false);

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

    // A parameter the model ignores has no error (the others keep theirs); of a product only the
    // product reaches the data. Either way the fit says the model is not identifiable.
    run = run_cli("fit '" + data + "' --x 'Canal 1' --y 'Canal 2' --expr 'A*exp(-x/tau)+c+0*d' --names 'A,tau,c,d' --p0 4,1,0,1");
    ASSERT_EQ(run.status, 0) << run.err;
    json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["stats"]["identifiable"], false);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(json["stderr"][i].is_number()) << i;
    EXPECT_TRUE(json["stderr"][3].is_null());
    EXPECT_TRUE(json["ci95"][3].is_null());
    EXPECT_TRUE(json["covariance"][0][3].is_null());
    EXPECT_TRUE(json["covariance"][0][0].is_number());

    run = run_cli("fit '" + data + "' --x 'Canal 1' --y 'Canal 2' --expr 'a*b*exp(-x/tau)' --names 'a,b,tau' --p0 2,3,1");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out)["stats"]["identifiable"], false);

    EXPECT_EQ(run_cli(base + "--p0 4,1").status, 2);
    EXPECT_EQ(run_cli(base + "--p0 4,1,0 --method lm --lower 0,0,0").status, 2);
}

TEST(CliFit, SearchesPrintTheModelsTheyTried) {
    // The noisy line of gen_search_line_fixture.py, whose figures numpy computed.
    std::ifstream in(std::string(VELORIM_FIXTURES_DIR) + "/experimental/search_line.json");
    const auto fixture = nlohmann::json::parse(in);
    const std::string file = testing::TempDir() + "velorim_search_line_" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream out(file);
        out.precision(17);
        for (std::size_t i = 0; i < fixture["x"].size(); ++i) {
            out << fixture["x"][i].get<double>() << " " << fixture["y"][i].get<double>() << "\n";
        }
    }
    for (const char* search : {"Automático (Melhor Ajuste)", "Ajuste Inteligente (IA)"}) {
        SCOPED_TRACE(search);
        const CliRun run = run_cli("fit '" + file + "' --x 'Canal 1' --y 'Canal 2' --model '" + search + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        const auto json = nlohmann::json::parse(run.out);
        ASSERT_TRUE(json["tried"].is_array());
        bool linear = false;
        for (const auto& t : json["tried"]) {
            for (const char* key : {"model", "r2", "r2_adj", "aicc", "bic", "popt", "error"}) EXPECT_TRUE(t.contains(key)) << key;
            EXPECT_EQ(t["popt"].is_null(), !t["error"].is_null()) << t["model"];
            if (t["model"] != "Linear") continue;
            linear = true;
            const auto& want = fixture["models"]["Linear"];
            EXPECT_NEAR(t["aicc"].get<double>(), want["aicc"].get<double>(), 1e-7);
            EXPECT_NEAR(t["bic"].get<double>(), want["bic"].get<double>(), 1e-7);
            EXPECT_NEAR(t["r2_adj"].get<double>(), want["r2_adj"].get<double>(), 1e-12);
        }
        // The smart search stops at its first fit past R² 0.998, which need not be the line.
        if (std::string(search) == "Automático (Melhor Ajuste)") EXPECT_TRUE(linear);
    }
    // A named model tries nothing else.
    const CliRun one = run_cli("fit '" + file + "' --x 'Canal 1' --y 'Canal 2' --model Linear");
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_FALSE(nlohmann::json::parse(one.out).contains("tried"));
    std::remove(file.c_str());
}
