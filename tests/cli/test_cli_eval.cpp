// velorim-cli eval: JSON on stdout, NaN as null, infinities as text, failures on stderr with 1.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun run_cli(const std::string& arguments) {
    const std::string err_path = testing::TempDir() + "velorim_cli_eval_" + std::to_string(getpid()) + ".err";
    const std::string command = std::string("'") + VELORIM_CLI_PATH + "' " + arguments + " 2>'" + err_path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    CliRun run{-1, {}, {}};
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(err_path);
    std::stringstream text;
    text << err.rdbuf();
    run.err = text.str();
    std::remove(err_path.c_str());
    return run;
}

TEST(CliEval, OneVariableWithInfinityAndNaN) {
    const CliRun run = run_cli("eval --expr 'A/x + sqrt(x)' --params 'A=2' --x -1:1:3");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["shape"], nlohmann::json::parse("[3]"));
    EXPECT_EQ(json["values"], nlohmann::json::parse(R"([null, "inf", 3.0])"));
}

TEST(CliEval, TwoVariablesRowsAreY) {
    const CliRun run = run_cli("eval --expr '10*y + x' --x 0:2:3 --y 0:1:2");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["shape"], nlohmann::json::parse("[2, 3]"));
    EXPECT_EQ(json["values"], nlohmann::json::parse("[0.0, 1.0, 2.0, 10.0, 11.0, 12.0]"));
}

TEST(CliEval, EvaluatorFailureGoesToStderrWithStatusOne) {
    const CliRun run = run_cli("eval --expr 'x^2' --x 0:1:2");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(run.err, "Erro no cálculo 1D: erro de sintaxe na posição 2: '^' não é um operador; a potência se escreve **\n");
}

}  // namespace
