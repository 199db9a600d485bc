// velorim-cli eval: JSON on stdout, NaN as null, infinities as text, failures on stderr with 1.
#include "cli_run.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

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
