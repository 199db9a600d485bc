#pragma once
// What a text file is written in, decided by its first bytes: a UTF-8 byte-order mark is dropped,
// UTF-16 (little or big endian) with its mark is turned into UTF-8, anything else passes through
// as it is. Bytes may arrive in any chunking.
#include <cstdint>
#include <string>
#include <string_view>

namespace velorim::experimental {

class TextDecoder {
public:
    // UTF-8 for the next bytes: a view of the input itself, or of a buffer valid until the next call.
    std::string_view decode(std::string_view bytes);
    // What is still held back at the end of the input (a file shorter than a byte-order mark).
    std::string_view finish();

private:
    enum class Encoding : std::uint8_t { Unknown, Utf8, Utf16Le, Utf16Be };

    std::string_view transcode(std::string_view bytes);
    void append_utf16_unit(char16_t unit);
    void append_code_point(char32_t cp);

    Encoding encoding_ = Encoding::Unknown;
    std::string head_;  // first bytes, until they tell whether a mark is there
    std::string out_;
    // UTF-16 state: a byte waiting for its pair, and a high surrogate waiting for its low half.
    int pending_byte_ = -1;
    char16_t high_surrogate_ = 0;
};

}  // namespace velorim::experimental
