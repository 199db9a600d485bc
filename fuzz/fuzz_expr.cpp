// The expression language under arbitrary bytes: the input up to its first NUL is a parameter
// list, the rest an expression (which may hold more NULs). Both evaluators run over samples with
// zeros, signs, huge values and non-finite values, and the expression is compiled with the
// list's names as slots. Only velorim::Error may come out.
#include "core/expr/compiled_expression.h"
#include "core/expr/parser_engine.h"
#include "base/error.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

const double kSamples[] = {0.0, -1.0, 0.5, 2.0, -1e300, 1e-310, std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(), 3.0};
// Wide enough for grid evaluation to compute what depends on one axis once per row or column.
constexpr std::size_t kMeshColumns = 72;

// A meshgrid whose axes hold the samples above, with its last row broken by one element, so that
// both the per-axis and the sample-by-sample rows run.
std::pair<velorim::expr::Value, velorim::expr::Value> wide_meshgrid() {
    std::vector<double> xs(kMeshColumns);
    for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = kSamples[i % std::size(kSamples)] + static_cast<double>(i / std::size(kSamples));
    const std::vector<double> ys(std::begin(kSamples), std::end(kSamples));
    auto grids = velorim::expr::meshgrid(xs, ys);
    grids.first.re.back() = -2.5;
    return grids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto cut = input.find('\0');
    const std::string parameter_text = cut == std::string::npos ? std::string() : input.substr(0, cut);
    const std::string expression = cut == std::string::npos ? input : input.substr(cut + 1);

    using velorim::expr::Value;
    const velorim::expr::ParserEngine parser;
    const auto parameters = parser.parse_parameters(parameter_text);
    const Value x = Value::array(std::vector<double>(std::begin(kSamples), std::end(kSamples)));
    const Value gx = Value::grid(std::vector<double>(std::begin(kSamples), std::end(kSamples)), 3, 3);
    const Value gy = Value::grid(std::vector<double>(std::rbegin(kSamples), std::rend(kSamples)), 3, 3);
    try {
        parser.safe_evaluate_1d(parser.build_1d_function(expression, parameters), x);
    } catch (const velorim::Error&) {
    }
    try {
        parser.safe_evaluate_2d(parser.build_2d_function(expression, parameters), gx, gy);
    } catch (const velorim::Error&) {
    }
    static const std::pair<Value, Value> mesh = wide_meshgrid();
    try {
        parser.safe_evaluate_2d(parser.build_2d_function(expression, parameters), mesh.first, mesh.second);
    } catch (const velorim::Error&) {
    }
    std::vector<std::string> slots;
    std::vector<double> slot_values;
    for (const auto& [name, value] : parameters.entries()) {
        if (const auto* number = std::get_if<double>(&value)) {
            slots.push_back(name);
            slot_values.push_back(*number);
        }
    }
    try {
        const auto model = velorim::expr::compile_with_slots(expression, slots);
        std::vector<double> out(std::size(kSamples));
        model.eval(kSamples, slot_values, out);
    } catch (const velorim::Error&) {
    }
    return 0;
}
