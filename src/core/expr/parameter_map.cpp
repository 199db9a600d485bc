/*
 * Keeps the entries in a vector, in order of first appearance, with an index from name to
 * position. Entries are never removed or moved to another position, so stored positions stay
 * right.
 */
#include "core/expr/parameter_map.h"

namespace velorim::expr {

void ParameterMap::set(const std::string& name, ParameterValue value) {
    const auto it = index_.find(name);
    if (it != index_.end()) {
        entries_[it->second].second = std::move(value);
        return;
    }
    // The size is read before the entry is appended, which makes it the new entry's position.
    index_.emplace(name, entries_.size());
    entries_.emplace_back(name, std::move(value));
}

// The pointer refers into the vector, so adding a new name may invalidate it.
const ParameterValue* ParameterMap::find(const std::string& name) const {
    const auto it = index_.find(name);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

// Empty both for a missing name and for one holding another kind of value; nothing is converted.
std::optional<double> ParameterMap::number(const std::string& name) const {
    const ParameterValue* v = find(name);
    if (v && std::holds_alternative<double>(*v)) return std::get<double>(*v);
    return std::nullopt;
}

std::optional<std::string> ParameterMap::text(const std::string& name) const {
    const ParameterValue* v = find(name);
    if (v && std::holds_alternative<std::string>(*v)) return std::get<std::string>(*v);
    return std::nullopt;
}

bool ParameterMap::is_deferred(const std::string& name) const {
    const ParameterValue* v = find(name);
    return v && std::holds_alternative<DeferredParameter>(*v);
}

}  // namespace velorim::expr
