// Models compiled once with named slots and evaluated many times with new slot values.
#include "core/expr/compiled_expression.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using velorim::expr::compile_with_slots;

// Compiles expressions with named slots, then evaluates them by passing samples, an array of slot
// values and an output buffer sized by the caller. Slot values are matched to names by position in
// the slot list, and one compiled model serves several sets of values. Unknown names and syntax
// errors surface while compiling; wrong array lengths surface in eval.
TEST(CompiledExpression, EvaluatesWithNewSlotValues) {
    const auto model = compile_with_slots("A*exp(-x/tau) + c", {"A", "tau", "c"});
    const std::vector<double> x = {0.0, 1.0, 2.0};
    std::vector<double> out(3);
    for (const double tau : {0.5, 2.0}) {
        const double p[] = {2.0, tau, 0.1};
        model.eval(x, p, out);
        for (std::size_t i = 0; i < x.size(); ++i) EXPECT_DOUBLE_EQ(out[i], 2.0 * std::exp(-x[i] / tau) + 0.1);
    }
    EXPECT_EQ(model.slot_names(), (std::vector<std::string>{"A", "tau", "c"}));
}

TEST(CompiledExpression, LookupAndShapes) {
    std::vector<double> out(2);
    const std::vector<double> x = {1.0, 4.0};
    const double e_value[] = {10.0};
    compile_with_slots("e*x", {"e"}).eval(x, e_value, out);  // a slot hides the constant
    EXPECT_EQ(out, (std::vector<double>{10.0, 40.0}));
    const double k[] = {3.0};
    // With k = 3 this is 9 + P_3(0.5) = 9 - 0.4375, written to both outputs.
    compile_with_slots("k**2 + legendre(k, 0.5)", {"k"}).eval(x, k, out);  // no x: filled
    EXPECT_EQ(out, (std::vector<double>{9.0 - 0.4375, 9.0 - 0.4375}));
    // At x = 1 the root of -2 is NaN, and adding the infinity from 1/0 keeps it NaN. At x = 4 the
    // sum is 1 + 1/3.
    compile_with_slots("sqrt(x - k) + 1/(x - 1)", {"k"}).eval(x, k, out);
    EXPECT_TRUE(std::isnan(out[0]));
    EXPECT_EQ(out[1], 1.0 + 1.0 / 3.0);
}

TEST(CompiledExpression, ErrorsAtCompileTimeWithoutPrefix) {
    const struct {
        const char* expression;
        const char* message;
    } cases[] = {
        {"a*x + b", "nome não definido: b"},
        {"a*x^2", "erro de sintaxe na posição 4: '^' não é um operador; a potência se escreve **"},
        {"bessel(a)", "número errado de argumentos para bessel: esperados 2, recebidos 1"},
        {"y", "nome não definido: y"},
    };
    for (const auto& c : cases) {
        try {
            compile_with_slots(c.expression, {"a"});
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.expression;
        } catch (const velorim::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    const auto model = compile_with_slots("a*x", {"a"});
    std::vector<double> out(1);
    const std::vector<double> x = {1.0};
    // One slot was declared and no value is given; below, the output holds two elements for one
    // sample. Both mismatches must throw.
    EXPECT_THROW(model.eval(x, {}, out), velorim::Error);
    const double a[] = {1.0};
    std::vector<double> wrong(2);
    EXPECT_THROW(model.eval(x, a, wrong), velorim::Error);
}

}  // namespace
