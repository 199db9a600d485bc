#pragma once
// The closed vocabulary of the expression language: its functions and constants.
#include "core/expr/opcode.h"

#include <map>
#include <string>
#include <variant>

namespace velorim::expr {

struct FunctionEntry {
    Opcode opcode;
    int arity;
};

using NameEntry = std::variant<FunctionEntry, double>;

// Fixed when built; read-only afterwards.
class NameTable {
public:
    NameTable();
    const NameEntry* find(const std::string& name) const;
    const std::map<std::string, NameEntry>& entries() const { return entries_; }

private:
    std::map<std::string, NameEntry> entries_;
};

// The one table every engine and evaluator reads.
const NameTable& standard_names();

}  // namespace velorim::expr
