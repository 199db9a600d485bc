#pragma once
// The parsed form of an expression: a flat node list (children by index), so that neither
// building nor destroying a long expression recurses.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velorim::expr {

enum class NodeKind : std::uint8_t { Number, Name, Call, Negate, Add, Subtract, Multiply, Divide, Power };

struct Node {
    NodeKind kind;
    double number = 0.0;               // Number
    std::string name;                  // Name, Call
    std::vector<std::uint32_t> args;   // operands: 1 for Negate, 2 for binary nodes, the arguments of a Call
};

// The result of reading an expression once. A faulty text keeps its error so that it surfaces
// only when the expression is evaluated.
struct ParsedExpression {
    std::string source;
    std::string error;  // empty when the text parsed
    std::vector<Node> nodes;
    std::uint32_t root = 0;

    bool ok() const { return error.empty(); }
};

using ParsedPtr = std::shared_ptr<const ParsedExpression>;

// Never throws: a syntax error is kept inside the result.
ParsedPtr parse_expression(std::string source);

// How deep parentheses, signs, powers and calls may nest, and how deep the whole tree may grow
// (a sum of many terms is one level per term); beyond these the text is refused with a message.
inline constexpr int kMaxNesting = 500;
inline constexpr int kMaxTreeDepth = 2000;

}  // namespace velorim::expr
