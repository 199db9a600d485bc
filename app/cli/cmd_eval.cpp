// velorim-cli eval: one- or two-variable evaluation through the safe wrappers.
#include "cli_common.h"
#include "core/expr/parser_engine.h"
#include "json_stream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace {

using velorim::cli::Json;
using velorim::expr::ParserEngine;
using velorim::expr::Value;

// Beyond this the JSON output alone would take gigabytes; the same cap for lines and grids.
constexpr std::size_t kMaxSamples = 10'000'000;
// An odd count makes the median one of the measured times: with 5 runs it is the element at index
// 2 after partitioning.
constexpr int kTimedRuns = 5;

// One entry per dimension; a result that is a single number has no dimensions and gives [].
Json shape_json(const Value& v) {
    Json shape = Json::array();
    for (const std::size_t n : v.shape) shape.push_back(n);
    return shape;
}

std::vector<double> sample_range(const velorim::cli::CliArgs& args, const std::string& name) {
    std::vector<double> values = velorim::cli::parse_range(args.get(name), "--" + name);
    // parse_range alone would let up to 100000000 samples through; this command sets the tighter
    // limit.
    if (values.size() > kMaxSamples) {
        throw velorim::cli::UsageError("--" + name + ": no máximo " + std::to_string(kMaxSamples) + " amostras");
    }
    return values;
}

// The evaluation as the renderers run it: compile, then evaluate into a fresh output.
using Evaluation = std::function<Value()>;

double median_ms(const Evaluation& evaluate) {
    // A first run that is not timed, so that one-time costs do not enter the median.
    evaluate();
    std::vector<double> times;
    for (int k = 0; k < kTimedRuns; ++k) {
        const auto start = std::chrono::steady_clock::now();
        // The result lives until the end of the loop body, so the clock is read before it is freed
        // and its release is not measured.
        const Value discarded = evaluate();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // Puts only the middle element in its sorted place, which is all the median needs.
    std::nth_element(times.begin(), times.begin() + kTimedRuns / 2, times.end());
    return times[kTimedRuns / 2];
}

// Reduces the real parts to minimum, maximum, mean and count, leaving out NaN and infinities. The
// values 1, NaN, 3 give min 1, max 3, mean 2 and n_finite 2.
void write_summary(velorim::cli::JsonObjectStream& out, const Value& result) {
    double low = std::numeric_limits<double>::infinity(), high = -low, sum = 0.0;
    std::size_t finite = 0;
    for (const double v : result.re) {
        if (!std::isfinite(v)) continue;
        low = std::min(low, v);
        high = std::max(high, v);
        sum += v;
        ++finite;
    }
    // With no finite value, low and high still hold their starting infinities and the mean would
    // divide by zero. NaN stands in for all three and prints as null.
    const double none = std::numeric_limits<double>::quiet_NaN();
    out.member("min", velorim::cli::json_number(finite ? low : none));
    out.member("max", velorim::cli::json_number(finite ? high : none));
    out.member("mean", velorim::cli::json_number(finite ? sum / static_cast<double>(finite) : none));
    out.member("n_finite", finite);
}

int run_eval(const velorim::cli::CliArgs& args) {
    const std::string expression = args.get("expr");
    const ParserEngine parser;
    const auto params = parser.parse_parameters(args.get_or("params", ""));
    // The lambdas below capture these by reference and run again for the timing, so x and y are
    // declared at function level and must keep their values until then.
    Value x, y;
    Evaluation evaluate;
    if (args.has("y")) {
        const std::vector<double> xs = sample_range(args, "x"), ys = sample_range(args, "y");
        // Each axis can pass its own limit while the grid does not: 4000 by 3000 samples make
        // 12000000 points and are refused. The test comes before meshgrid allocates them.
        if (xs.size() * ys.size() > kMaxSamples) throw velorim::cli::UsageError("--x e --y: grade grande demais");
        std::tie(x, y) = velorim::expr::meshgrid(xs, ys);
        // xs and ys end with this block, so the lambda may use only x and y.
        evaluate = [&] { return parser.safe_evaluate_2d(parser.build_2d_function(expression, params), x, y); };
    } else {
        x = Value::array(sample_range(args, "x"));
        evaluate = [&] { return parser.safe_evaluate_1d(parser.build_1d_function(expression, params), x); };
    }
    Value result = evaluate();
    // Created after the first evaluation, so an exception thrown there leaves no half-written
    // object on stdout.
    velorim::cli::JsonObjectStream out(std::cout);
    out.member("shape", shape_json(result));
    if (args.flag("summary")) {
        write_summary(out, result);
    } else {
        out.numbers("values", result.re);
    }
    // Released before the timed runs, which then hold one result at a time, as a redraw does.
    result = Value{};
    if (args.flag("time")) out.member("eval_ms", median_ms(evaluate));
    out.finish();
    return 0;
}

const velorim::cli::CommandRegistration registration{{
    "eval",
    "avalia uma expressão de x (ou de x e y) sobre amostras; valores reais em JSON; uma expressão "
    "sem as variáveis dá um único número (\"shape\": []); --summary dá mínimo, máximo, média e "
    "quantos valores são finitos em vez dos valores; --time acrescenta \"eval_ms\", a mediana de 5 "
    "avaliações após uma de aquecimento",
    "eval --expr E [--params P] --x a:b:n [--y c:d:m] [--summary] [--time]",
    &run_eval,
    {{"expr", "params", "x", "y"}, {"summary", "time"}},
}};

}  // namespace
