#pragma once
// A pull scanner over an XML text held in memory, for worksheets that may hold millions of
// rows: it keeps only the open-element stack, never a tree. Names are reported without their
// namespace prefix. Malformed input raises velorim::Error.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velorim::experimental {

class XmlScanner {
public:
    enum class Event { StartElement, EndElement, Text, EndOfDocument };

    XmlScanner(std::string_view text, std::string part_name);

    Event next();
    // Local name of the element just started or ended.
    std::string_view name() const { return name_; }
    // Decoded value of an attribute of the element just started, by local name; empty if absent.
    std::string attribute(std::string_view local_name) const;
    // Decoded character data of a Text event.
    const std::string& text() const { return text_; }

private:
    [[noreturn]] void fail() const;
    void parse_start_tag();
    void parse_end_tag();
    void skip_past(std::string_view terminator);
    void decode_into(std::string_view raw, std::string& out) const;

    struct Attribute {
        std::string_view name;
        std::string_view raw_value;
    };

    std::string_view s_;
    std::size_t pos_ = 0;
    std::string part_;
    std::vector<std::string_view> open_;  // qualified names of the open elements
    std::vector<Attribute> attributes_;
    std::string_view name_;
    std::string text_;
    bool pending_end_ = false;  // a self-closing tag owes its end event
    bool seen_root_ = false;
};

}  // namespace velorim::experimental
