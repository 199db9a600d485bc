/*
 * Walks an XML text once from front to back and hands out one event per call to next(). The
 * characters at pos_ decide what follows: tags go to parse_start_tag and parse_end_tag, while
 * comments, declarations and processing instructions are skipped. The stack of open names checks
 * nesting. Names and raw attribute values are views into the caller's text, which must outlive the
 * scanner, and attribute entities are decoded when a value is asked for.
 */
#include "core/experimental/readers/xml_scanner.h"

#include "base/error.h"

#include <charconv>
#include <cstdint>

namespace velorim::experimental {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Wider than XML's own name rule: whatever is neither space nor a markup delimiter counts, so the
// bytes of non-ASCII letters pass too.
bool is_name_char(char c) {
    return !is_space(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\'';
}

std::string_view local(std::string_view qualified) {
    const auto colon = qualified.rfind(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// The lead byte tells the sequence length and the following bytes carry six bits apiece. For 0xE7
// the second branch gives 0xC0 | 3 = 0xC3, then 0x80 | 0x27 = 0xA7. The caller has already limited
// cp to 0x10FFFF.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

XmlScanner::XmlScanner(std::string_view text, std::string part_name) : s_(text), part_(std::move(part_name)) {}

void XmlScanner::fail() const { throw Error("A planilha está corrompida (XML inválido em \"" + part_ + "\")."); }

// The search starts at pos_, so callers first step over the opening characters; otherwise the
// dashes of "<!--" could count as part of "-->".
void XmlScanner::skip_past(std::string_view terminator) {
    const auto end = s_.find(terminator, pos_);
    if (end == std::string_view::npos) fail();
    pos_ = end + terminator.size();
}

// Appends to out without clearing it. Decoded characters are not scanned again: "&amp;lt;" becomes
// "&lt;", because i jumps to the first semicolon and "lt;" is then copied as plain text.
void XmlScanner::decode_into(std::string_view raw, std::string& out) const {
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        const auto semi = raw.find(';', i);
        if (semi == std::string_view::npos) fail();
        const std::string_view entity = raw.substr(i + 1, semi - i - 1);
        if (entity == "amp") {
            out += '&';
        } else if (entity == "lt") {
            out += '<';
        } else if (entity == "gt") {
            out += '>';
        } else if (entity == "quot") {
            out += '"';
        } else if (entity == "apos") {
            out += '\'';
        } else if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            const std::string_view digits = entity.substr(hex ? 2 : 1);
            std::uint32_t cp = 0;
            const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // The digits must be used up to the last one: "&#12z;" stops early, "&#x;" has no
            // digits, and an overflowing number sets ec, so all three are rejected.
            if (ec != std::errc() || p != digits.data() + digits.size() || cp > 0x10FFFF) fail();
            append_utf8(out, cp);
        } else {
            fail();
        }
        i = semi;
    }
}

void XmlScanner::parse_start_tag() {
    // pos_ is just past '<'.
    if (open_.empty() && seen_root_) fail();  // a second root element
    seen_root_ = true;
    const std::size_t name_begin = pos_;
    while (pos_ < s_.size() && is_name_char(s_[pos_])) ++pos_;
    if (pos_ == name_begin) fail();
    const std::string_view qualified = s_.substr(name_begin, pos_ - name_begin);
    // Attributes are dropped here and nowhere else, so they stay readable until the next start tag
    // is parsed.
    attributes_.clear();
    for (;;) {
        while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
        if (pos_ >= s_.size()) fail();
        if (s_[pos_] == '>') {
            ++pos_;
            // The qualified name is kept, prefix included, for the comparison in parse_end_tag.
            open_.push_back(qualified);
            break;
        }
        if (s_[pos_] == '/') {
            if (pos_ + 1 >= s_.size() || s_[pos_ + 1] != '>') fail();
            pos_ += 2;
            // The element is not pushed on open_, since no end tag will come to pop it. next()
            // delivers its end event on the following call.
            pending_end_ = true;
            break;
        }
        const std::size_t attr_begin = pos_;
        while (pos_ < s_.size() && is_name_char(s_[pos_])) ++pos_;
        if (pos_ == attr_begin) fail();
        const std::string_view attr_name = s_.substr(attr_begin, pos_ - attr_begin);
        while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
        if (pos_ >= s_.size() || s_[pos_] != '=') fail();
        ++pos_;
        while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
        if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) fail();
        const char quote = s_[pos_++];
        const auto close = s_.find(quote, pos_);
        if (close == std::string_view::npos) fail();
        const std::string_view value = s_.substr(pos_, close - pos_);
        // XML forbids a raw '<' in an attribute value. The test also catches a forgotten closing
        // quote when the search ran on into later markup.
        if (value.find('<') != std::string_view::npos) fail();
        attributes_.push_back({local(attr_name), value});
        pos_ = close + 1;
    }
    name_ = local(qualified);
}

void XmlScanner::parse_end_tag() {
    // pos_ is just past "</".
    const std::size_t name_begin = pos_;
    while (pos_ < s_.size() && is_name_char(s_[pos_])) ++pos_;
    const std::string_view qualified = s_.substr(name_begin, pos_ - name_begin);
    while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
    // Qualified names are compared, so "</row>" does not close "<x:row>", and an end tag with
    // nothing open fails before back() is reached.
    if (pos_ >= s_.size() || s_[pos_] != '>' || open_.empty() || open_.back() != qualified) fail();
    ++pos_;
    open_.pop_back();
    name_ = local(qualified);
}

XmlScanner::Event XmlScanner::next() {
    // Nothing has been read since the self-closing tag, so name_ still holds that element's name
    // for this event.
    if (pending_end_) {
        pending_end_ = false;
        return Event::EndElement;
    }
    for (;;) {
        if (pos_ >= s_.size()) {
            // Text that stops inside an element, or that has no element, is an error. Past a
            // proper end pos_ stays put, so further calls return EndOfDocument again.
            if (!open_.empty() || !seen_root_) fail();
            return Event::EndOfDocument;
        }
        if (s_[pos_] != '<') {
            const auto lt = s_.find('<', pos_);
            const std::size_t end = lt == std::string_view::npos ? s_.size() : lt;
            const std::string_view raw = s_.substr(pos_, end - pos_);
            pos_ = end;
            // Outside the root element white space is passed over without an event, and other
            // characters are errors.
            if (open_.empty()) {
                for (const char c : raw) {
                    if (!is_space(c)) fail();
                }
                continue;
            }
            // text_ is overwritten by each Text event. A comment or CDATA section splits the
            // character data of one element into several events, so a caller that wants the whole
            // must join them.
            text_.clear();
            decode_into(raw, text_);
            return Event::Text;
        }
        if (s_.compare(pos_, 4, "<!--") == 0) {
            pos_ += 4;
            skip_past("-->");
            continue;
        }
        if (s_.compare(pos_, 9, "<![CDATA[") == 0) {
            pos_ += 9;
            const auto end = s_.find("]]>", pos_);
            if (end == std::string_view::npos || open_.empty()) fail();
            // CDATA content is copied as it stands: an '&' in it is a plain character.
            text_.assign(s_.substr(pos_, end - pos_));
            pos_ = end + 3;
            return Event::Text;
        }
        // This test must follow the comment and CDATA tests, since both of those also begin with
        // "<!" and need their longer terminators.
        if (s_.compare(pos_, 2, "<?") == 0 || s_.compare(pos_, 2, "<!") == 0) {
            pos_ += 2;
            skip_past(">");
            continue;
        }
        if (s_.compare(pos_, 2, "</") == 0) {
            pos_ += 2;
            parse_end_tag();
            return Event::EndElement;
        }
        ++pos_;
        parse_start_tag();
        return Event::StartElement;
    }
}

// The first attribute with a matching local name wins. An attribute present with an empty value
// gives the same result as an absent one.
std::string XmlScanner::attribute(std::string_view local_name) const {
    std::string out;
    for (const auto& a : attributes_) {
        if (a.name == local_name) {
            decode_into(a.raw_value, out);
            break;
        }
    }
    return out;
}

}  // namespace velorim::experimental
