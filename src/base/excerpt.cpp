/*
 * Counts characters by skipping UTF-8 continuation bytes and cuts where one too many begins: with
 * a limit of 2, "abc" becomes "ab…".
 */
#include "base/excerpt.h"

namespace velorim {

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string excerpt(std::string_view text, std::size_t max_chars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_continuation(text[i])) continue;
        if (chars == max_chars) return std::string(text.substr(0, i)) + "…";
        ++chars;
    }
    return std::string(text);
}

}  // namespace velorim
