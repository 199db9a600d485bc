/*
 * Turns parameter text into a map in two passes: first it collects the source of every name, then
 * it computes them in order of first appearance, so a parameter can use those before it. A source
 * that does not give a single real number right away is kept as a deferred expression.
 * resolve_parameters later computes those against actual samples, in a copy of the map.
 */
#include "core/expr/parameter_list.h"

#include "core/expr/evaluation.h"
#include "base/error.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace velorim::expr {

namespace {

constexpr std::string_view kSpaces = " \t\n\r\v\f";
constexpr std::string_view kBoxPrefix = "BOX=";

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kSpaces) - first + 1);
}

// Ignores case, so `box=` works too. The `=` must follow directly: `BOX = 1` is read as an
// ordinary parameter.
bool starts_with_box(std::string_view line) {
    if (line.size() < kBoxPrefix.size()) return false;
    for (std::size_t i = 0; i < kBoxPrefix.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(line[i])) != kBoxPrefix[i]) return false;
    }
    return true;
}

std::string box_text(std::string_view rest) {
    const std::string_view t = trim(rest);
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // A typed backslash followed by n becomes a line break; a backslash before anything else,
        // or at the end, is kept.
        if (t[i] == '\\' && i + 1 < t.size() && t[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += t[i];
        }
    }
    return out;
}

bool is_quoted(std::string_view s) {
    // The length test keeps a single quote character from counting as both opening and closing
    // quote.
    return s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front();
}

// The value of one source against what is known so far: text, number, deferred, or nothing.
void compute_source(ParameterMap& map, const std::string& name, std::string_view source) {
    if (is_quoted(source)) {
        map.set(name, std::string(source.substr(1, source.size() - 2)));
        return;
    }
    ParsedPtr parsed = parse_expression(std::string(source));
    // A source with a syntax error leaves the name out of the map altogether.
    if (!parsed->ok()) return;
    const Node& root = parsed->nodes[parsed->root];
    // Text cannot go through evaluate as a number, so a bare name that refers to a text is copied:
    // after `a="red"`, `b=a` makes b the text red.
    if (root.kind == NodeKind::Name) {
        if (const auto text = map.text(root.name)) {
            map.set(name, *text);
            return;
        }
    }
    try {
        // No variables are bound here, so an expression that needs x throws and ends up deferred,
        // as does one whose result is an array or a complex number.
        const Value v = evaluate(*parsed, map, nullptr, nullptr);
        if (v.is_scalar() && !v.is_complex()) {
            map.set(name, v.re.front());
            return;
        }
    } catch (const Error&) {
    }
    map.set(name, DeferredParameter{std::move(parsed), {}});
}

}  // namespace

ParameterMap read_parameter_list(std::string_view text) {
    ParameterMap map;
    map.set(kTextBoxKey, std::string());
    std::vector<std::string> order;
    // The views point into `text`, which outlives this call, so nothing is copied until a source
    // is computed.
    std::map<std::string, std::string_view> sources;

    std::string_view rest = trim(text);
    while (!rest.empty()) {
        const auto feed = rest.find('\n');
        const std::string_view line = trim(rest.substr(0, feed));
        rest = feed == std::string_view::npos ? std::string_view{} : rest.substr(feed + 1);
        if (line.empty() || line.find('=') == std::string_view::npos) continue;
        // Tested before the line is split, so that commas stay in the box text.
        if (starts_with_box(line)) {
            map.set(kTextBoxKey, box_text(line.substr(kBoxPrefix.size())));
            continue;
        }
        std::string_view pieces = line;
        for (;;) {
            const auto comma = pieces.find(',');
            const std::string_view piece = trim(pieces.substr(0, comma));
            const auto eq = piece.find('=');
            if (eq != std::string_view::npos) {
                const std::string name(trim(piece.substr(0, eq)));
                if (!name.empty()) {
                    // A repeated name keeps its first place but takes its last source: `a=1, b=a,
                    // a=2` computes a = 2 first and then b = 2.
                    if (!sources.count(name)) order.push_back(name);
                    sources[name] = trim(piece.substr(eq + 1));
                }
            }
            if (comma == std::string_view::npos) break;
            pieces = pieces.substr(comma + 1);
        }
    }
    for (const std::string& name : order) compute_source(map, name, sources[name]);
    return map;
}

ParameterMap resolve_parameters(const ParameterMap& parameters, const Value* x, const Value* y) {
    const Value zero = Value::scalar(0.0);
    ParameterMap resolved = parameters;
    for (const auto& [name, value] : parameters.entries()) {
        const auto* deferred = std::get_if<DeferredParameter>(&value);
        if (!deferred) continue;
        try {
            // Evaluated against the original map, not `resolved`, so the outcome does not depend
            // on the order of the entries.
            Value v = evaluate(*deferred->expression, parameters, x ? x : &zero, y ? y : &zero);
            if (v.is_scalar() && !v.is_complex()) resolved.set(name, v.re.front());
            else resolved.set(name, std::move(v));
        } catch (const Error& e) {
            // The entry stays deferred and keeps its expression, so it can be tried again with
            // other samples.
            resolved.set(name, DeferredParameter{deferred->expression, e.what()});
        }
    }
    return resolved;
}

// Lets the evaluators skip copying and resolving the map when every value is already fixed.
bool has_deferred(const ParameterMap& parameters) {
    return std::any_of(parameters.entries().begin(), parameters.entries().end(),
                       [](const auto& entry) { return std::holds_alternative<DeferredParameter>(entry.second); });
}

}  // namespace velorim::expr
