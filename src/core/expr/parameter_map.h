#pragma once
// The parameter map: names in the order they first appeared, each bound to a number, a text, a
// deferred expression (computed anew at every evaluation) or, once resolved, its value.
#include "core/expr/syntax_tree.h"
#include "core/expr/value.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace velorim::expr {

struct DeferredParameter {
    ParsedPtr expression;
    std::string failure;  // set by a resolution that could not compute it
};

// A resolved deferred parameter holds a Value: an array of the samples' shape, or a complex
// number; a real single number is stored as double.
using ParameterValue = std::variant<double, std::string, DeferredParameter, Value>;

class ParameterMap {
public:
    using Entry = std::pair<std::string, ParameterValue>;

    // Replaces the value of a known name in place; a new name goes to the end.
    void set(const std::string& name, ParameterValue value);
    const ParameterValue* find(const std::string& name) const;
    bool contains(const std::string& name) const { return find(name) != nullptr; }

    std::optional<double> number(const std::string& name) const;
    std::optional<std::string> text(const std::string& name) const;
    bool is_deferred(const std::string& name) const;

    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<Entry> entries_;
    std::map<std::string, std::size_t, std::less<>> index_;
};

inline constexpr const char* kTextBoxKey = "_text_box";

}  // namespace velorim::expr
