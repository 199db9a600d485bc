#pragma once
// The forgiving reader of delimited text: decimal commas, any mix of blank, tab, semicolon and
// comma separators, "#" comments, header lines and units beside numbers. Input is streamed, so
// memory follows the numbers kept, not the file size.
#include "core/experimental/readers/data_table.h"
#include "core/experimental/readers/row_collector.h"
#include "core/experimental/readers/text_decoder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velorim::experimental {

// Feeds bytes in any chunking; the result does not depend on where the chunks are cut.
class TextTableParser {
public:
    // Throws "Arquivo binário, não texto: contém bytes nulos." at the first NUL byte.
    void feed(std::string_view bytes) { feed_utf8(decoder_.decode(bytes)); }
    // Ends the input and hands over the table; throws "Arquivo sem dados (X,Y) extraíveis."
    // when no row of at least two numbers was found.
    DataTable finish();

    enum class CharClass : std::uint8_t { Digit, Dot, Sign, ExpMark, Comma, Separator, Space, LineFeed, CarriageReturn, Hash, Other };

private:
    enum class NumberState : std::uint8_t { Seek, Integer, DotPending, Fraction, ExpMark, ExpSign, ExpDigits, Done };

    void feed_utf8(std::string_view bytes);
    bool at_line_start() const;
    // A whole ASCII line read straight from the buffer; false (nothing added) when the line
    // needs the character-by-character path.
    bool fast_line(const char* begin, const char* end);
    void on_byte(unsigned char byte);
    void on_code_point(char32_t cp);
    void on_char(CharClass cls, char ch);
    void token_char(CharClass cls, char ch);
    void end_token();
    void end_line();
    void start_number(char sign, bool after_dot);
    void append_mantissa(char ch);
    void finish_number();

    TextDecoder decoder_;
    RowCollector rows_;

    // UTF-8 validation: bytes of an unfinished sequence, and the range its next byte must fall in.
    char32_t cp_ = 0;
    int cp_remaining_ = 0;
    unsigned char next_low_ = 0x80;
    unsigned char next_high_ = 0xBF;

    // Line state.
    bool after_cr_ = false;
    bool line_started_ = false;
    bool in_comment_ = false;
    bool prev_digit_ = false;
    bool comma_pending_ = false;

    // Token state: the first number in the token.
    NumberState number_ = NumberState::Seek;
    CharClass prev1_ = CharClass::Other;
    CharClass prev2_ = CharClass::Other;
    char prev1_sign_ = 0;
    char prev2_sign_ = 0;

    // The number being read: sign, mantissa text (capped), dropped integer digits, exponent.
    static constexpr std::size_t kMantissaCap = 1024;
    char mantissa_[kMantissaCap + 1] = {};
    std::size_t mantissa_len_ = 0;
    std::size_t dropped_int_digits_ = 0;
    bool negative_ = false;
    bool exp_negative_ = false;
    std::int64_t exponent_ = 0;
};

// Reads a text file as a table. Throws velorim::Error with the reason.
DataTable read_text_table(const std::string& path);
DataTable parse_text_table(std::string_view text);

}  // namespace velorim::experimental
