/*
 * Gathers the functions and constants of the language into one map and looks them up by exact,
 * case-sensitive name. Functions carry an opcode and an argument count, constants a plain double,
 * and the variant tells the caller which one it got. The shared table is built on first use and
 * only read after that.
 */
#include "core/expr/name_table.h"

#include <numbers>
#include <utility>

namespace velorim::expr {

namespace {

const std::pair<const char*, FunctionEntry> kFunctions[] = {
    {"sin", {Opcode::Sin, 1}},       {"cos", {Opcode::Cos, 1}},       {"tan", {Opcode::Tan, 1}},
    {"arcsin", {Opcode::Arcsin, 1}}, {"arccos", {Opcode::Arccos, 1}}, {"arctan", {Opcode::Arctan, 1}},
    {"sinh", {Opcode::Sinh, 1}},     {"cosh", {Opcode::Cosh, 1}},     {"tanh", {Opcode::Tanh, 1}},
    {"exp", {Opcode::Exp, 1}},       {"sqrt", {Opcode::Sqrt, 1}},     {"log", {Opcode::Log, 1}},
    {"log10", {Opcode::Log10, 1}},   {"abs", {Opcode::Abs, 1}},       {"legendre", {Opcode::Legendre, 2}},
    {"bessel", {Opcode::Bessel, 2}}, {"sph_harm", {Opcode::SphHarm, 4}},
};

const std::pair<const char*, double> kConstants[] = {
    {"pi", std::numbers::pi},
    {"e", std::numbers::e},
    {"hbar", 1.054571817e-34},
    {"h_planck", 6.62607015e-34},
    {"eps_0", 8.8541878128e-12},
    {"mu_0", 1.25663706212e-06},
    {"c_light", 299792458.0},
    {"e_charge", 1.602176634e-19},
    {"m_e", 9.1093837015e-31},
};

}  // namespace

NameTable::NameTable() {
    // emplace keeps an existing entry, so a name listed twice would silently keep its first
    // meaning, and a function would win over a constant.
    for (const auto& [name, entry] : kFunctions) entries_.emplace(name, entry);
    for (const auto& [name, value] : kConstants) entries_.emplace(name, value);
}

// Null means the name is unknown. Otherwise the pointer refers into the table and lives as long as
// it does.
const NameEntry* NameTable::find(const std::string& name) const {
    const auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

const NameTable& standard_names() {
    // The language guarantees that a local static is initialised once, even when several threads
    // make the first call together.
    static const NameTable table;
    return table;
}

}  // namespace velorim::expr
