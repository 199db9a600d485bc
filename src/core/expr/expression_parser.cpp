// Recursive descent over the expression grammar: sum, term, signed factor, power, primary.
#include "core/expr/syntax_tree.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string_view>

namespace velorim::expr {

namespace {

// Thrown while parsing and caught in parse_expression, so it never reaches a caller. `offset`
// counts bytes from the start of the source; the catch block turns it into a character position.
struct SyntaxError {
    std::size_t offset;
    std::string message;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// Length of the UTF-8 sequence at `i` when it encodes a letter accepted in names (Latin-1
// letters, Latin Extended-A/B, Greek), else 0. Lets a student write σ or θ as a parameter.
std::size_t utf8_letter_length(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    // A second byte must exist and be a continuation byte. This test also covers `i` at the end of
    // the text, where the name loop calls in after the last letter.
    if (i + 1 >= s.size() || (byte(i + 1) & 0xC0) != 0x80) return 0;
    const unsigned lead = byte(i);
    if (lead < 0xC3 || lead > 0xCF) return 0;
    // Five bits come from the lead byte and six from the next: σ is CF 83, so (0x0F << 6) | 0x03 =
    // 0x3C3, inside the Greek range.
    const unsigned code = ((lead & 0x1F) << 6) | (byte(i + 1) & 0x3F);
    // 0xD7 and 0xF7 are the signs × and ÷, which sit among the Latin-1 letters but must not become
    // part of a name.
    const bool latin = code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7;
    const bool greek = code >= 0x370 && code <= 0x3FF;
    return latin || greek ? 2 : 0;
}

double read_number(std::string_view text) {
    // strtod under an explicit C locale: overflow gives inf and underflow 0, whatever the user's locale.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // strtod_l needs a terminating zero, and the view points into the middle of the source, so the
    // digits are copied out first.
    const std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, c_locale);
}

// Reads the source left to right without backtracking. Each grammar method consumes its part and
// returns the index of the node it made. Children are added before their parent, so a node's
// arguments always have lower indices than the node itself.
class Parser {
public:
    // `s_` is a view into `out.source`, so the source must be in place before construction and
    // stay untouched while parsing.
    explicit Parser(ParsedExpression& out) : out_(out), s_(out.source) {}

    // One sum must use up the whole text. Whatever remains is an error: `1)` reports the unmatched
    // parenthesis, `2 x` a missing operator.
    void run() {
        skip_space();
        if (pos_ >= s_.size()) throw SyntaxError{pos_, "expressão vazia"};
        out_.root = parse_sum();
        skip_space();
        if (pos_ < s_.size()) {
            if (s_[pos_] == ')') throw SyntaxError{pos_, "')' sem '(' correspondente"};
            unexpected();
        }
    }

private:
    ParsedExpression& out_;
    std::string_view s_;
    std::size_t pos_ = 0;
    int nesting_ = 0;
    // Height of the subtree under each node, kept in step with `out_.nodes`: same index, same
    // length.
    std::vector<int> depth_;

    // Counts open recursion levels and undoes the count when the level is left. It bounds this
    // parser's own call stack; the limit in add_node bounds the tree instead. If the constructor
    // throws, the count stays raised, which no longer matters because the parse is over.
    struct NestingGuard {
        Parser& p;
        explicit NestingGuard(Parser& parser) : p(parser) {
            if (++p.nesting_ > kMaxNesting) {
                throw SyntaxError{p.pos_, "expressão aninhada demais (mais de " + std::to_string(kMaxNesting) +
                                              " níveis de parênteses, sinais ou potências)"};
            }
        }
        ~NestingGuard() { --p.nesting_; }
    };

    void skip_space() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }

    // Leading blanks are skipped even when the token does not match. `pos_` never passes the end,
    // so substr cannot throw, and at the end it yields an empty view that matches no token.
    bool accept(std::string_view token) {
        skip_space();
        if (s_.substr(pos_, token.size()) != token) return false;
        pos_ += token.size();
        return true;
    }

    // The children must already be added, since their heights are read from `depth_`. The check
    // catches long chains that open no parentheses: `a+b+c` leans left, with height 1 for the
    // names, 2 for `a+b` and 3 for the whole, so every further term adds a level.
    std::uint32_t add_node(Node node) {
        int depth = 1;
        for (const auto child : node.args) depth = std::max(depth, depth_[child] + 1);
        if (depth > kMaxTreeDepth) {
            throw SyntaxError{pos_, "expressão longa demais (mais de " + std::to_string(kMaxTreeDepth) +
                                        " operações encadeadas)"};
        }
        out_.nodes.push_back(std::move(node));
        depth_.push_back(depth);
        return static_cast<std::uint32_t>(out_.nodes.size() - 1);
    }

    std::uint32_t binary(NodeKind kind, std::uint32_t a, std::uint32_t b) { return add_node(Node{kind, 0.0, {}, {a, b}}); }

    // The loop makes + and - group to the left: `8-3-2` becomes (8-3)-2 = 3. Calling parse_term
    // for each operand is what makes * and / bind tighter.
    std::uint32_t parse_sum() {
        std::uint32_t left = parse_term();
        for (;;) {
            if (accept("+")) left = binary(NodeKind::Add, left, parse_term());
            else if (accept("-")) left = binary(NodeKind::Subtract, left, parse_term());
            else return left;
        }
    }

    std::uint32_t parse_term() {
        std::uint32_t left = parse_signed();
        for (;;) {
            // A lone `*` is all that can match here: parse_power has already taken any `**` that
            // follows a primary, before control returns to this loop.
            if (accept("*")) left = binary(NodeKind::Multiply, left, parse_signed());
            else if (accept("/")) left = binary(NodeKind::Divide, left, parse_signed());
            else return left;
        }
    }

    // A sign applies to the whole power after it, so `-2**2` is -(2**2) = -4. A plus sign adds no
    // node.
    std::uint32_t parse_signed() {
        skip_space();
        if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) {
            const bool negative = s_[pos_] == '-';
            ++pos_;
            // Signs recurse, so a run such as `----1` counts against the nesting limit just like
            // parentheses.
            const NestingGuard guard(*this);
            const std::uint32_t operand = parse_signed();
            return negative ? add_node(Node{NodeKind::Negate, 0.0, {}, {operand}}) : operand;
        }
        return parse_power();
    }

    std::uint32_t parse_power() {
        const std::uint32_t base = parse_primary();
        if (!accept("**")) return base;
        const NestingGuard guard(*this);
        // The exponent goes through parse_signed, which allows `2**-1` and groups to the right:
        // `2**3**2` is 2**9 = 512.
        return binary(NodeKind::Power, base, parse_signed());
    }

    std::uint32_t parse_primary() {
        skip_space();
        if (pos_ >= s_.size()) throw SyntaxError{pos_, "fim inesperado da expressão"};
        const char c = s_[pos_];
        // A point starts a number only when a digit follows, as in `.5`. A lone point falls
        // through to unexpected and is reported as a malformed number.
        if (is_digit(c) || (c == '.' && pos_ + 1 < s_.size() && is_digit(s_[pos_ + 1]))) return parse_number();
        if (is_ascii_letter(c) || utf8_letter_length(s_, pos_) > 0) return parse_name_or_call();
        if (c == '(') {
            ++pos_;
            const NestingGuard guard(*this);
            const std::uint32_t inner = parse_sum();
            expect_close();
            return inner;
        }
        unexpected();
    }

    std::uint32_t parse_number() {
        const std::size_t start = pos_;
        while (pos_ < s_.size() && is_digit(s_[pos_])) ++pos_;
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            while (pos_ < s_.size() && is_digit(s_[pos_])) ++pos_;
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            std::size_t k = pos_ + 1;
            if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) ++k;
            // The exponent is consumed only when a digit follows the `e` and its optional sign.
            // Otherwise `pos_` stays on the `e`, and the check below rejects `2e` or `2e+x` as a
            // number followed by a name.
            if (k < s_.size() && is_digit(s_[k])) {
                pos_ = k;
                while (pos_ < s_.size() && is_digit(s_[pos_])) ++pos_;
            }
        }
        if (pos_ < s_.size() && (is_ascii_letter(s_[pos_]) || utf8_letter_length(s_, pos_) > 0)) {
            throw SyntaxError{pos_, "número seguido de um nome; a multiplicação precisa de '*'"};
        }
        // Catches a second point, as in `1.2.3`, where the number stops after `1.2`.
        if (pos_ < s_.size() && s_[pos_] == '.') throw SyntaxError{pos_, "número malformado"};
        return add_node(Node{NodeKind::Number, read_number(s_.substr(start, pos_ - start)), {}, {}});
    }

    // parse_primary has checked that the first character is a letter; digits count only from the
    // second character on.
    std::uint32_t parse_name_or_call() {
        const std::size_t start = pos_;
        for (;;) {
            if (pos_ < s_.size() && (is_ascii_letter(s_[pos_]) || is_digit(s_[pos_]))) {
                ++pos_;
            } else if (const std::size_t n = utf8_letter_length(s_, pos_); n > 0) {
                pos_ += n;
            } else {
                break;
            }
        }
        Node node{NodeKind::Name, 0.0, std::string(s_.substr(start, pos_ - start)), {}};
        // accept skips blanks, so `sin (x)` is a call as well. Whether the name exists and how
        // many arguments it takes is not checked here.
        if (!accept("(")) return add_node(std::move(node));
        const NestingGuard guard(*this);
        node.kind = NodeKind::Call;
        skip_space();
        // An immediate `)` gives a call without arguments. After a comma another argument is
        // required, so `f(a,)` fails in parse_primary on the `)`.
        if (!accept(")")) {
            node.args.push_back(parse_sum());
            while (accept(",")) node.args.push_back(parse_sum());
            expect_close();
        }
        return add_node(std::move(node));
    }

    void expect_close() {
        if (accept(")")) return;
        skip_space();
        if (pos_ >= s_.size()) throw SyntaxError{pos_, "')' esperado antes do fim da expressão"};
        unexpected();
    }

    // Picks the message for the character at `pos_`, which must lie inside the text; the callers
    // test for the end first.
    [[noreturn]] void unexpected() const {
        const unsigned char c = static_cast<unsigned char>(s_[pos_]);
        if (c == '^') throw SyntaxError{pos_, "'^' não é um operador; a potência se escreve **"};
        if (c == ',') throw SyntaxError{pos_, "',' fora de uma lista de argumentos"};
        if (c == ')') throw SyntaxError{pos_, "')' inesperado"};
        if (c == '.') throw SyntaxError{pos_, "número malformado"};
        if (is_digit(static_cast<char>(c)) || is_ascii_letter(static_cast<char>(c)) || c == '(' ||
            utf8_letter_length(s_, pos_) > 0) {
            throw SyntaxError{pos_, "falta um operador entre dois valores"};
        }
        // Visible ASCII characters are quoted as they are. Other bytes, such as control characters
        // or part of a UTF-8 sequence, are shown in hexadecimal to keep the message printable.
        if (c >= 0x21 && c < 0x7F) throw SyntaxError{pos_, std::string("caractere inesperado '") + static_cast<char>(c) + "'"};
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", c);
        throw SyntaxError{pos_, std::string("caractere inválido (byte ") + code + ")"};
    }
};

// 1-based position in characters (UTF-8 continuation bytes do not count).
std::size_t character_position(std::string_view s, std::size_t offset) {
    std::size_t count = 1;
    for (std::size_t i = 0; i < offset && i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++count;
    }
    return count;
}

}  // namespace

// Syntax errors do not escape: the result then carries `error` and no nodes, so callers must look
// at it before using `root`.
ParsedPtr parse_expression(std::string source) {
    auto out = std::make_shared<ParsedExpression>();
    out->source = std::move(source);
    try {
        Parser(*out).run();
    } catch (const SyntaxError& e) {
        // A failed parse may have left finished subtrees behind; none of them may be taken for a
        // result.
        out->nodes.clear();
        out->error = "erro de sintaxe na posição " + std::to_string(character_position(out->source, e.offset)) + ": " + e.message;
    }
    return out;
}

}  // namespace velorim::expr
