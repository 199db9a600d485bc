// velorim-cli eval: one- or two-variable evaluation through the safe wrappers.
#include "cli_common.h"
#include "core/expr/parser_engine.h"

namespace {

using velorim::cli::Json;
using velorim::expr::ParserEngine;
using velorim::expr::Value;

// Beyond this the JSON output alone would take gigabytes.
constexpr std::size_t kMaxGridSamples = 10'000'000;

Json shape_json(const Value& v) {
    Json shape = Json::array();
    for (const std::size_t n : v.shape) shape.push_back(n);
    return shape;
}

int run_eval(const velorim::cli::CliArgs& args) {
    const std::string expression = args.get("expr");
    const std::vector<double> xs = velorim::cli::parse_range(args.get("x"), "--x");
    const ParserEngine parser;
    const auto params = parser.parse_parameters(args.get_or("params", ""));
    Value result;
    if (args.has("y")) {
        const std::vector<double> ys = velorim::cli::parse_range(args.get("y"), "--y");
        if (xs.size() * ys.size() > kMaxGridSamples) throw velorim::cli::UsageError("--x e --y: grade grande demais");
        const auto [gx, gy] = velorim::expr::meshgrid(xs, ys);
        result = parser.safe_evaluate_2d(parser.build_2d_function(expression, params), gx, gy);
    } else {
        result = parser.safe_evaluate_1d(parser.build_1d_function(expression, params), Value::array(xs));
    }
    Json out;
    out["shape"] = shape_json(result);
    out["values"] = velorim::cli::json_array(velorim::expr::real_part(result));
    velorim::cli::print_json(out);
    return 0;
}

const velorim::cli::CommandRegistration registration{{
    "eval",
    "avalia uma expressão de x (ou de x e y) sobre amostras; valores reais em JSON; uma expressão "
    "sem as variáveis dá um único número (\"shape\": [])",
    "eval --expr E [--params P] --x a:b:n [--y c:d:m]",
    &run_eval,
    {{"expr", "params", "x", "y"}, {}},
}};

}  // namespace
