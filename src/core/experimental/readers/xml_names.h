#pragma once
// Element lookup by local name, so that a namespace prefix ("x:row") does not hide a part.
#include <cstring>
#include <vector>

#include <pugixml.hpp>

namespace velorim::experimental {

inline const char* local_name(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

inline bool has_local_name(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(local_name(node.name()), name) == 0;
}

inline pugi::xml_node child_named(const pugi::xml_node& parent, const char* name) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (has_local_name(child, name)) return child;
    }
    return {};
}

inline std::vector<pugi::xml_node> children_named(const pugi::xml_node& parent, const char* name) {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (has_local_name(child, name)) found.push_back(child);
    }
    return found;
}

// An attribute by local name ("r:id" answers to "id" only through its prefix form).
inline pugi::xml_attribute attribute_named(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (std::strcmp(local_name(a.name()), name) == 0) return a;
    }
    return {};
}

}  // namespace velorim::experimental
