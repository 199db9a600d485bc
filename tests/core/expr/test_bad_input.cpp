// Hostile or accidental input: messages or numbers, never a crash, a hang or unbounded memory.
#include "core/expr/parser_engine.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using velorim::expr::ParserEngine;
using velorim::expr::Value;

// Builds and evaluates the expression at x = 0.5 and x = 2. The values are discarded, so "ok" also
// covers infinity and NaN. Only velorim::Error becomes a message; another exception type escapes
// and fails the test.
std::string outcome(const std::string& expression) {
    const ParserEngine parser;
    try {
        const Value v = parser.safe_evaluate_1d(parser.build_1d_function(expression), Value::array({0.5, 2.0}));
        return "ok";
    } catch (const velorim::Error& e) {
        return e.what();
    }
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(BadInput, DeepNestingIsRefusedWithAMessage) {
    const std::string limit = "expressão aninhada demais (mais de 500 níveis de parênteses, sinais ou potências)";
    // Parentheses, signs, right-nested powers and function calls each have to hit the limit by
    // themselves. The last text never closes its parentheses, so the depth must be reported ahead
    // of the missing ")".
    for (const std::string& text : {repeat("(", 10000) + "x" + repeat(")", 10000), repeat("-", 100000) + "x",
                                    repeat("2**", 20000) + "x", repeat("sin(", 5000) + "x" + repeat(")", 5000),
                                    repeat("(", 100000)}) {
        const std::string message = outcome(text);
        EXPECT_NE(message.find(limit), std::string::npos) << message.substr(0, 200);
    }
    EXPECT_EQ(outcome(repeat("(", 400) + "x" + repeat(")", 400)), "ok");
}

TEST(BadInput, LongExpressions) {
    // Chained operators at one level must not count as nesting: 1500 additions are well past the
    // 500 levels allowed for parentheses.
    EXPECT_EQ(outcome(repeat("x+", 1500) + "x"), "ok");
    EXPECT_EQ(outcome(repeat("1*", 1999) + "x"), "ok");
    EXPECT_NE(outcome(repeat("x+", 200000) + "x").find("expressão longa demais"), std::string::npos);
    // One long token is not a long expression: 100000 digits still reach the complaint about the
    // missing '*', and a name of that length is reported as undefined.
    EXPECT_NE(outcome(repeat("1", 100000) + "x").find("multiplicação precisa de '*'"), std::string::npos);
    EXPECT_EQ(outcome(repeat("9", 5000)), "ok");  // a huge literal is just infinity
    EXPECT_NE(outcome(repeat("a", 100000)).find("nome não definido"), std::string::npos);
}

TEST(BadInput, HugeExponentsGiveNumbers) {
    // Only completion is checked here: x**1e308, for instance, is 0 at x = 0.5 and infinity at x =
    // 2.
    for (const char* text : {"x**1e308", "x**-1e308", "2**2**2**2**2**2", "1e308**1e308", "(-2)**1e300", "x**1e-308",
                             "exp(exp(exp(x)))", "legendre(10000, x)*0", "bessel(10000, x)", "bessel(-9999.5, x)",
                             "sph_harm(10000, 10000, x, x)", "sph_harm(-10000, 10000, x, 1)"}) {
        EXPECT_EQ(outcome(text), "ok") << text;
    }
}

TEST(BadInput, NulBytesAndInvalidUtf8) {
    // The explicit length 4 keeps the NUL and what follows it; a plain literal would end at "x".
    // Positions in the messages count from 1, so the bad byte at index 2 of "x+\xff" is reported
    // at 3. A truncated sequence is blamed on its lead byte.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {std::string("x\0+1", 4), "erro de sintaxe na posição 2: caractere inválido (byte 0x00)"},
        {"x+\xff", "erro de sintaxe na posição 3: caractere inválido (byte 0xFF)"},
        {"\xc3(x)", "erro de sintaxe na posição 1: caractere inválido (byte 0xC3)"},
        {"x*\xe2\x82", "erro de sintaxe na posição 3: caractere inválido (byte 0xE2)"},
        {"x\xc3\xa7", "nome não definido: x\xc3\xa7"},   // ç is a letter
        {"2\xc3\x97x", "erro de sintaxe na posição 2: caractere inválido (byte 0xC3)"},  // × is not
        {"\xcf\x83 + 1", "nome não definido: \xcf\x83"},  // σ
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.text), "Erro no cálculo 1D: " + c.message);
}

TEST(BadInput, ParameterListsNeverFail) {
    const ParserEngine parser;
    // Unlike expressions, parameter text has no error path to the caller: deep nesting, stray
    // separators and invalid bytes must all be absorbed without an exception.
    const std::string hostile[] = {
        std::string("a=1\0b=2", 7), "\xff\xfe=\xff", repeat("a=(", 3000), repeat("=", 10000), repeat(",", 10000),
        "BOX=" + repeat("\\n", 5000), repeat("p=1\n", 2000) + "q=" + repeat("(", 10000),
    };
    for (const std::string& text : hostile) EXPECT_NO_THROW(parser.parse_parameters(text));
    const auto map = parser.parse_parameters(std::string("a=1\0b=2", 7));
    EXPECT_FALSE(map.contains("a"));  // "1\0b" is no value
}

}  // namespace

namespace {

// A message echoes at most 120 characters of what was typed, then "…".
TEST(BadInput, HugeNamesAreCutInTheMessage) {
    const std::string start = "Erro no cálculo 1D: nome não definido: ";
    // 120 is the longest name shown whole and 121 the shortest that is cut; ten million characters
    // must still give the undefined-name message.
    for (const std::size_t length : {std::size_t{120}, std::size_t{121}, std::size_t{10'000'000}}) {
        const std::string message = outcome(std::string(length, 'q'));
        const std::string shown = length <= 120 ? std::string(length, 'q') : std::string(120, 'q') + "…";
        EXPECT_EQ(message, start + shown) << length;
    }
    // Cut between characters, never inside one.
    const std::string accented = repeat("é", 200);
    // Each é takes two bytes, so the 120 characters kept are 240 bytes; a limit counted in bytes
    // would show only 60 of them.
    EXPECT_EQ(outcome(accented), start + repeat("é", 120) + "…");
}

}  // namespace
