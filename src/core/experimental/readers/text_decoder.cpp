/*
 * Settles a text's encoding from its opening bytes and hands the text back as UTF-8. decode()
 * gathers up to three bytes in head_ until they match a mark or rule the marks out; from then on
 * encoding_ is fixed, and later chunks go straight through or by way of transcode(). Chunks must
 * come in input order with finish() last, because a split mark, byte pair or surrogate pair is
 * carried over between calls.
 */
#include "core/experimental/readers/text_decoder.h"

#include <algorithm>

namespace velorim::experimental {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// True when `head` could still grow into `mark`.
bool may_become(std::string_view head, std::string_view mark) {
    // An empty head fits any mark, so an empty first chunk leaves the question open.
    return head.size() < mark.size() && mark.substr(0, head.size()) == head;
}

}  // namespace

std::string_view TextDecoder::decode(std::string_view bytes) {
    if (encoding_ == Encoding::Utf8) return bytes;
    if (encoding_ != Encoding::Unknown) return transcode(bytes);
    const std::size_t take = std::min(bytes.size(), kUtf8Mark.size() - head_.size());
    head_.append(bytes.substr(0, take));
    const std::string_view head(head_);
    if (head.starts_with(kUtf8Mark)) {
        encoding_ = Encoding::Utf8;
        head_.clear();
        return bytes.substr(take);
    }
    if (head.starts_with(kUtf16LeMark) || head.starts_with(kUtf16BeMark)) {
        encoding_ = head.starts_with(kUtf16LeMark) ? Encoding::Utf16Le : Encoding::Utf16Be;
        // The bytes taken past the mark are already text.
        const std::string rest = head_.substr(2);
        head_.clear();
        const std::string_view first = transcode(rest);
        // Copied because the next transcode() call clears out_, which `first` points into.
        std::string merged(first);
        merged += transcode(bytes.substr(take));
        out_ = std::move(merged);
        return out_;
    }
    if (may_become(head, kUtf8Mark) || may_become(head, kUtf16LeMark) || may_become(head, kUtf16BeMark)) return {};
    encoding_ = Encoding::Utf8;
    // Bytes held from earlier calls are not in the current chunk, so they go out ahead of what is
    // left of it.
    out_ = head_;
    head_.clear();
    out_.append(bytes.substr(take));
    return out_;
}

std::string_view TextDecoder::finish() {
    if (encoding_ != Encoding::Unknown) return {};
    encoding_ = Encoding::Utf8;
    out_ = std::move(head_);
    head_.clear();
    return out_;
}

std::string_view TextDecoder::transcode(std::string_view bytes) {
    out_.clear();
    // Two input bytes make at most three of UTF-8, and a surrogate pair makes four from four; the
    // extra 4 covers state left by the previous chunk.
    out_.reserve(bytes.size() * 3 / 2 + 4);
    for (const char c : bytes) {
        const int byte = static_cast<unsigned char>(c);
        if (pending_byte_ < 0) {
            pending_byte_ = byte;
            continue;
        }
        const int low = encoding_ == Encoding::Utf16Le ? pending_byte_ : byte;
        const int high = encoding_ == Encoding::Utf16Le ? byte : pending_byte_;
        pending_byte_ = -1;
        append_utf16_unit(static_cast<char16_t>(high << 8 | low));
    }
    return out_;
}

// Unpaired surrogates are dropped, as undecodable UTF-8 is.
void TextDecoder::append_utf16_unit(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        high_surrogate_ = unit;
        return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (high_surrogate_) append_code_point(0x10000 + ((char32_t{high_surrogate_} - 0xD800) << 10) + (unit - 0xDC00));
        high_surrogate_ = 0;
        return;
    }
    high_surrogate_ = 0;
    append_code_point(unit);
}

// 0x20AC, for example, takes the three-byte form and comes out as E2 82 AC.
void TextDecoder::append_code_point(char32_t cp) {
    if (cp < 0x80) {
        out_ += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out_ += static_cast<char>(0xC0 | (cp >> 6));
        out_ += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out_ += static_cast<char>(0xE0 | (cp >> 12));
        out_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out_ += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out_ += static_cast<char>(0xF0 | (cp >> 18));
        out_ += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out_ += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace velorim::experimental
