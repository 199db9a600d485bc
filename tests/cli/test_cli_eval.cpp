// velorim-cli eval: JSON on stdout, NaN as null, infinities as text, failures on stderr with 1.
#include "support/cli_run.h"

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
    // x takes -1, 0 and 1. With A = 2 the root of -1 makes the first value NaN, 2/0 makes the
    // second infinite, and the third is 2 + 1 = 3.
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
    // The values come as one flat list, row after row, x running fastest: the first three have y =
    // 0, and the last is 10 * 1 + 2 = 12.
    EXPECT_EQ(json["values"], nlohmann::json::parse("[0.0, 1.0, 2.0, 10.0, 11.0, 12.0]"));
}

TEST(CliEval, EvaluatorFailureGoesToStderrWithStatusOne) {
    const CliRun run = run_cli("eval --expr 'x^2' --x 0:1:2");
    EXPECT_EQ(run.status, 1);
    // stdout stays empty on failure, so a reader of the JSON gets no partial result. Positions
    // count from 1: '^' is the second character of x^2.
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(run.err, "Erro no cálculo 1D: erro de sintaxe na posição 2: '^' não é um operador; a potência se escreve **\n");
}

TEST(CliEval, SummaryOverTheFiniteValues) {
    struct Case {
        const char* arguments;
        double min, max, mean;
        long n_finite;
    };
    // x·y on {0,1,2}×{1,2}; log on -1, -0.5, 0, 0.5, 1 (NaN, NaN, -inf left out: log 0.5 and 0);
    // 1/x on -1, 0, 1 with its infinity left out.
    const Case cases[] = {
        {"eval --expr 'x*y' --x 0:2:3 --y 1:2:2 --summary", 0.0, 4.0, 1.5, 6},
        {"eval --expr 'log(x)' --x -1:1:5 --summary", -0.6931471805599453, 0.0, -0.34657359027997264, 2},
        {"eval --expr '1/x' --x -1:1:3 --summary", -1.0, 1.0, 0.0, 2},
    };
    for (const Case& c : cases) {
        const CliRun run = run_cli(c.arguments);
        ASSERT_EQ(run.status, 0) << c.arguments << ": " << run.err;
        const auto json = nlohmann::json::parse(run.out);
        EXPECT_FALSE(json.contains("values")) << c.arguments;
        EXPECT_DOUBLE_EQ(json["min"].get<double>(), c.min) << c.arguments;
        EXPECT_DOUBLE_EQ(json["max"].get<double>(), c.max) << c.arguments;
        // The mean gets a tolerance because summing can round; minimum and maximum are single
        // values.
        EXPECT_NEAR(json["mean"].get<double>(), c.mean, 1e-15) << c.arguments;
        EXPECT_EQ(json["n_finite"].get<long>(), c.n_finite) << c.arguments;
    }
    // Every root of a negative x is NaN, so nothing finite remains and the minimum is null instead
    // of a number.
    const auto none = nlohmann::json::parse(run_cli("eval --expr 'sqrt(x)' --x -2:-1:3 --summary").out);
    EXPECT_TRUE(none["min"].is_null());
    EXPECT_EQ(none["n_finite"], 0);
}

TEST(CliEval, TimeAddsTheMedianEvaluationTime) {
    const CliRun run = run_cli("eval --expr 'sin(x)' --x 0:1:1000 --summary --time");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    ASSERT_TRUE(json["eval_ms"].is_number());
    // The time depends on the machine, so only its type and sign can be checked.
    EXPECT_GT(json["eval_ms"].get<double>(), 0.0);
}

TEST(CliEval, LinesAreCappedLikeGrids) {
    // Both ask for just over ten million points: 10000001 on a line, and 5000 * 2001 = 10005000 on
    // a grid. The status is 2, not the 1 of a failed evaluation.
    for (const char* arguments : {"eval --expr 'x' --x 0:1:10000001", "eval --expr 'x*y' --x 0:1:5000 --y 0:1:2001"}) {
        const CliRun run = run_cli(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_TRUE(run.out.empty()) << arguments;
    }
}

}  // namespace
