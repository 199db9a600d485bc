// Reading parameter lists: BOX lines, comma cutting, first-position order, deferred parameters.
#include "core/expr/parser_engine.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velorim::expr::ParameterMap;
using velorim::expr::ParserEngine;
using velorim::expr::Value;

// Parses parameter texts into a map, then reads its entries directly or hands the map to a built
// function. Entries keep the order in which names first appear, after the text box entry, and
// names_of exposes that order for comparison. A parameter that needs x, y or a name defined
// further down is stored as deferred and worked out when samples are supplied. Faulty pieces are
// dropped during parsing, while an unresolvable or text parameter raises an error only once an
// evaluated expression uses it.
std::vector<std::string> names_of(const ParameterMap& map) {
    std::vector<std::string> names;
    for (const auto& entry : map.entries()) names.push_back(entry.first);
    return names;
}

TEST(ParameterList, EmptyListsHoldOnlyTheTextBox) {
    const ParserEngine parser;
    // Pieces without '=' are ignored, and the text box entry exists even when no BOX line does.
    for (const char* text : {"", "BOX=", "  \n\t\n", "só um comentário\nsem igual"}) {
        const ParameterMap map = parser.parse_parameters(text);
        EXPECT_EQ(names_of(map), std::vector<std::string>{"_text_box"}) << text;
        EXPECT_EQ(map.text("_text_box"), "") << text;
    }
}

TEST(ParameterList, NumbersOrderAndLastSourceWins) {
    const ParserEngine parser;
    // In "a=1\nb=a+1\na=5" the name a keeps its first place but takes its last source, so b,
    // listed after it, is 5 + 1 = 6. A parameter named e replaces the constant for later entries,
    // and 1/0 is stored as infinity, not dropped.
    const struct {
        const char* text;
        std::vector<std::string> names;
        std::vector<double> values;  // of names[1..]
    } cases[] = {
        {"sigma=9\nA=sigma**2", {"_text_box", "sigma", "A"}, {9, 81}},
        {"a=1, b=2", {"_text_box", "a", "b"}, {1, 2}},
        {"a=1\nb=a+1\na=5", {"_text_box", "a", "b"}, {5, 6}},
        {"  k = 2*pi  ,, w=k/2 ,z", {"_text_box", "k", "w"}, {2 * M_PI, M_PI}},
        {"e=3\nf=e*2", {"_text_box", "e", "f"}, {3, 6}},
        {"r=1/0", {"_text_box", "r"}, {INFINITY}},
        {"\r\n n = 4 \r\n", {"_text_box", "n"}, {4}},
    };
    for (const auto& c : cases) {
        const ParameterMap map = parser.parse_parameters(c.text);
        ASSERT_EQ(names_of(map), c.names) << c.text;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(map.number(c.names[i + 1]), c.values[i]) << c.text << " " << c.names[i + 1];
        }
    }
}

TEST(ParameterList, BoxLines) {
    const ParserEngine parser;
    // A BOX line is not cut at commas, so a=2 and b=3 remain text and define nothing. The key
    // ignores case, the last such line wins, and a typed backslash followed by n becomes a line
    // break.
    const ParameterMap map = parser.parse_parameters("box= Energia: E=mc², a=2 \\n segunda linha \nBOX=última\\ncaixa, b=3\nc=1");
    EXPECT_EQ(map.text("_text_box"), "última\ncaixa, b=3");
    EXPECT_EQ(names_of(map), (std::vector<std::string>{"_text_box", "c"}));
}

TEST(ParameterList, TextsAndFaultyPieces) {
    const ParserEngine parser;
    // Commas cut even inside parentheses, so p is left with "legendre(2" and is dropped, as are
    // the unfinished q, the nameless "=3" and w with its '^'. None of them stops the parse, and v
    // copies the text of t.
    const ParameterMap map = parser.parse_parameters(
        "t='título'\nu=\"eixo x\"\np=legendre(2, 0.5)\nq=(1+\nv=t\n=3\nw=2^2");
    EXPECT_EQ(map.text("t"), "título");
    EXPECT_EQ(map.text("u"), "eixo x");
    EXPECT_EQ(map.text("v"), "título");
    EXPECT_EQ(names_of(map), (std::vector<std::string>{"_text_box", "t", "u", "v"}));
}

TEST(ParameterList, DeferredParametersResolveAtEveryEvaluation) {
    const ParserEngine parser;
    const ParameterMap map = parser.parse_parameters("b=x*A\nA=sigma**2\nsigma=9");
    EXPECT_TRUE(map.is_deferred("b"));
    EXPECT_TRUE(map.is_deferred("A"));  // sigma comes later
    EXPECT_EQ(map.number("sigma"), 9.0);

    const Value x = Value::array({0.0, 1.0, -2.0});
    // Resolving looks only at parameters that already have values: A finds sigma and becomes 81,
    // but b needs A, which was still deferred in the source map.
    const ParameterMap resolved = parser._resolve_params(map, &x);
    EXPECT_EQ(resolved.number("A"), 81.0);
    EXPECT_TRUE(resolved.is_deferred("b"));  // uses A, itself deferred: stays unresolved

    // Evaluates 81*x + 9. The unresolved b does no harm because the expression does not name it.
    const auto f = parser.build_1d_function("A*x + sigma", map);
    EXPECT_EQ(velorim::expr::real_part(parser.safe_evaluate_1d(f, x)), (std::vector<double>{9.0, 90.0, -153.0}));

    try {
        parser.safe_evaluate_1d(parser.build_1d_function("b", map), x);
        FAIL();
    } catch (const velorim::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Erro no cálculo 1D: parâmetro não resolvido: b (parâmetro não resolvido: A)");
    }
}

TEST(ParameterList, DeferredOverSamplesAndGrids) {
    const ParserEngine parser;
    // The reverse order of the test above: sigma and A have values by the time b is read, so b
    // waits only for x and gives 81*2 = 162 at x = 2.
    const ParameterMap map = parser.parse_parameters("sigma=9\nA=sigma**2\nb=x*A\nr=sqrt(x**2+y**2)");
    const Value x = Value::array({0.0, 1.0, 2.0});
    EXPECT_EQ(velorim::expr::real_part(parser.build_1d_function("b", map)(x)), (std::vector<double>{0.0, 81.0, 162.0}));
    EXPECT_EQ(velorim::expr::real_part(parser.build_1d_function("r", map)(x)), (std::vector<double>{0.0, 1.0, 2.0}));  // y = 0

    // sqrt(9 + 16) = 5 and sqrt(0 + 1) = 1; the result keeps the 1 by 2 shape of the grids.
    const Value gx = Value::grid({3.0, 0.0}, 1, 2);
    const Value gy = Value::grid({4.0, 1.0}, 1, 2);
    const Value r = parser.safe_evaluate_2d(parser.build_2d_function("r", map), gx, gy);
    EXPECT_EQ(r.shape, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(velorim::expr::real_part(r), (std::vector<double>{5.0, 1.0}));
}

TEST(ParameterList, LookupOrderTableParametersVariables) {
    const ParserEngine parser;
    // Parameters hide the table, and the function's own variables hide parameters. In 1D that
    // gives 2 + 1 + 10 = 13, since y is no variable there; in 2D the argument y takes over and
    // gives 2 + 1 + 5 = 8.
    const ParameterMap map = parser.parse_parameters("e=2\nx=100\ny=10\nsin=3");
    const Value x = Value::array({1.0});
    const Value y = Value::array({5.0});
    EXPECT_EQ(velorim::expr::real_part(parser.build_1d_function("e+x+y", map)(x)), std::vector<double>{13.0});  // x hidden, y seen
    EXPECT_EQ(velorim::expr::real_part(parser.build_2d_function("e+x+y", map)(x, y)), std::vector<double>{8.0});
    // The parameter sin = 3 hides the function, so it can no longer be called.
    EXPECT_THROW(parser.build_1d_function("sin(x)", map)(x), velorim::Error);
    EXPECT_THROW(parser.build_1d_function("y", {})(x), velorim::Error);
}

TEST(ParameterList, TextParametersAreNoNumbers) {
    const ParserEngine parser;
    const ParameterMap map = parser.parse_parameters("t='a'");
    try {
        parser.safe_evaluate_2d(parser.build_2d_function("x*t", map), Value::scalar(1), Value::scalar(2));
        FAIL();
    } catch (const velorim::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Erro no cálculo 2D: o parâmetro t é um texto, não um número");
    }
}

}  // namespace
