/*
 * Turns loosely formatted text into rows of numbers, taking at most one number from each token.
 * Decoded bytes enter feed_utf8(), which hands complete ASCII lines to fast_line() and sends the
 * rest through on_byte(), on_char() and token_char(), a state machine that can stop and resume at
 * any byte. Both routes put their values in rows_, and line ends pass through end_line(), which
 * closes the row. The two routes must accept the same numbers, or a result would depend on where
 * chunks are cut. finish() closes the last line and builds the table, so it comes after the last
 * feed().
 */
#include "core/experimental/readers/text_reader.h"

#include "base/error.h"
#include "base/excerpt.h"
#include "base/system_reason.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace velorim::experimental {

namespace {

constexpr std::size_t kReadChunkBytes = 1 << 20;
// Once an exponent reaches this it takes no more digits, so it stays below ten times this value
// and cannot overflow 64 bits.
constexpr std::int64_t kExponentSaturation = 1'000'000'000;

const char* const kNoDataMessage = "Arquivo sem dados (X,Y) extraíveis.";
// Text never holds a NUL byte (UTF-16 with its mark is decoded before this): a file that does is
// binary, and its digit bytes would read as a table of noise.
const char* const kBinaryMessage = "Arquivo binário, não texto: contém bytes nulos.";

// Unicode white space beyond ASCII, as Python's str.isspace sees it.
constexpr std::array<char32_t, 18> kUnicodeSpaces = {0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005,
                                                     0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F};
constexpr char32_t kIdeographicSpace = 0x3000;

}  // namespace

using CharClass = TextTableParser::CharClass;

namespace {

// Characters not named here stay Other: they can sit inside a token but do not separate. The range
// 0x1C to 0x1F counts as space, as in Python's str.isspace.
constexpr std::array<CharClass, 128> make_ascii_classes() {
    std::array<CharClass, 128> t{};
    for (auto& c : t) c = CharClass::Other;
    for (int c = '0'; c <= '9'; ++c) t[c] = CharClass::Digit;
    t['.'] = CharClass::Dot;
    t['+'] = t['-'] = CharClass::Sign;
    t['e'] = t['E'] = CharClass::ExpMark;
    t[','] = CharClass::Comma;
    t[';'] = CharClass::Separator;
    t[' '] = t['\t'] = t['\v'] = t['\f'] = CharClass::Space;
    for (int c = 0x1C; c <= 0x1F; ++c) t[c] = CharClass::Space;
    t['\n'] = CharClass::LineFeed;
    t['\r'] = CharClass::CarriageReturn;
    t['#'] = CharClass::Hash;
    return t;
}

constexpr auto kAsciiClasses = make_ascii_classes();

bool is_unicode_space(char32_t cp) {
    if (cp == kIdeographicSpace) return true;
    for (const char32_t s : kUnicodeSpaces) {
        if (s == cp) return true;
    }
    return false;
}

}  // namespace

namespace {

// Multiplying kOnes by a character repeats it in all eight bytes, so an XOR turns the matching
// bytes of a word into zero.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The first LF or CR at or after p (or end), noting whether any byte before it is non-ASCII;
// eight bytes at a time.
const char* find_line_end(const char* p, const char* end, bool& ascii) {
    std::uint64_t high = 0;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t lf = word ^ (kOnes * '\n');
        const std::uint64_t cr = word ^ (kOnes * '\r');
        // A zero byte in lf or cr marks a line end (exact when no byte has its high bit set).
        const std::uint64_t hits = ((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr);
        // Stops at a word holding a line end or a non-ASCII byte; the byte loop below then finds
        // the exact place and records the high bit.
        if ((hits | word) & kHighBits) break;
        high |= word;
        p += 8;
    }
    // After a non-ASCII byte this still runs on to the line end, so the caller gets the whole line
    // to send down the slow path.
    for (; p < end && *p != '\n' && *p != '\r'; ++p) high |= static_cast<unsigned char>(*p);
    ascii = (high & kHighBits) == 0;
    return p;
}

}  // namespace

// Complete ASCII lines take the fast path; everything else (lines cut by a chunk boundary,
// non-ASCII bytes, unusual numbers) goes character by character through the same rules.
void TextTableParser::feed_utf8(std::string_view bytes) {
    // The check covers the whole chunk before any of it is parsed.
    if (bytes.find('\0') != std::string_view::npos) throw Error(kBinaryMessage);
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        if (*p != '\n' && *p != '\r' && at_line_start()) {
            bool ascii = true;
            const char* q = find_line_end(p, end, ascii);
            // When q equals end the line may go on in the next chunk, so it cannot be judged yet.
            // After a success p rests on the line end itself, which then goes through on_byte()
            // and closes the row.
            if (q < end && ascii && fast_line(p, q)) {
                p = q;
                continue;
            }
            // The whole stretch is replayed from p; this is sound after a failed fast_line()
            // because it has discarded the values it added.
            for (; p < q; ++p) on_byte(static_cast<unsigned char>(*p));
            continue;
        }
        on_byte(static_cast<unsigned char>(*p++));
    }
}

// True only when no sequence, token or comment is under way, so fast_line() can start without
// inheriting state. Leading blanks already seen do not count as a started line, since they carry
// no meaning.
bool TextTableParser::at_line_start() const {
    return cp_remaining_ == 0 && !line_started_ && !in_comment_ && !comma_pending_ && number_ == NumberState::Seek;
}

namespace {

constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kExactMantissaLimit = 1ull << 53;
constexpr std::size_t kFastNumberChars = 64;

// The unsigned conversion sends characters below '0' to huge values, so one comparison checks both
// ends of the range.
bool is_digit(char c) { return static_cast<unsigned>(c - '0') < 10u; }

// A short decimal whose digits fit in 53 bits and whose scale is an exact power of ten is one
// correctly rounded multiplication or division; anything else goes to from_chars.
bool parse_match(const char* begin, const char* end, double& value) {
    const char* p = begin;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    std::uint64_t mantissa = 0;
    int digits = 0;
    int scale = 0;
    for (; p < end && is_digit(*p); ++p, ++digits) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    if (p < end && (*p == '.' || *p == ',')) {
        for (++p; p < end && is_digit(*p); ++p, ++digits, --scale) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    }
    // The mantissa may have wrapped around with more digits, but then this test fails and it is
    // not used. An exponent leaves p short of end, so such numbers go to from_chars too.
    if (p == end && digits <= 15 && mantissa < kExactMantissaLimit && scale >= -22) {
        const double m = static_cast<double>(mantissa);
        value = scale == 0 ? m : m / kExactPowersOfTen[-scale];
        if (negative) value = -value;
        return true;
    }
    char text[kFastNumberChars];
    std::size_t n = 0;
    // from_chars accepts neither a leading plus nor a decimal comma.
    for (const char* c = *begin == '+' ? begin + 1 : begin; c < end; ++c) text[n++] = *c == ',' ? '.' : *c;
    const auto result = std::from_chars(text, text + n, value);
    return result.ec == std::errc();
}

}  // namespace

bool TextTableParser::fast_line(const char* begin, const char* end) {
    const auto cls = [](char c) { return kAsciiClasses[static_cast<unsigned char>(c)]; };
    const char* p = begin;
    while (p < end && cls(*p) == CharClass::Space) ++p;
    // These characters bypass on_char(), which would have cleared the flag. In "1 2\r3 4\n" a flag
    // left set would make the final LF look like the second half of a CR LF, and the second row
    // would not be closed.
    after_cr_ = false;
    if (p == end || *p == '#') {
        in_comment_ = p != end;
        return true;
    }
    // A comma between two digits does not end a token, so "1,2,3" is one token and yields 1.2.
    // Reading c[-1] stays inside the line because the main loop skips commas between tokens, so a
    // token does not begin with one.
    const auto ends_token = [&](const char* c) {
        const CharClass k = cls(*c);
        return k == CharClass::Space || k == CharClass::Separator ||
               (k == CharClass::Comma && !(is_digit(c[-1]) && c + 1 < end && is_digit(c[1])));
    };
    while (p < end) {
        // Between tokens a comma never has a digit before it, so it always separates.
        const CharClass k = cls(*p);
        if (k == CharClass::Space || k == CharClass::Separator || k == CharClass::Comma) {
            ++p;
            continue;
        }
        const char* token = p;
        // The usual token starts with its number: read it in the same pass.
        const char* digits = (k == CharClass::Sign && p + 1 < end && is_digit(p[1])) ? p + 1 : p;
        if (is_digit(*digits)) {
            std::uint64_t mantissa = 0;
            int count = 0;
            int scale = 0;
            const char* q = digits;
            for (; q < end && is_digit(*q); ++q, ++count) mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
            // The mark is taken only with a digit after it, so "5." reads as 5 and the point is
            // skipped with the rest of the token.
            if (q + 1 < end && (*q == '.' || *q == ',') && is_digit(q[1])) {
                for (++q; q < end && is_digit(*q); ++q, ++count, --scale) mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
            }
            // A number followed by an exponent mark is left to the general scan below, which
            // starts the token again.
            if (q == end || cls(*q) != CharClass::ExpMark) {
                double value = 0.0;
                // Up to 15 digits fit exactly in a double, and so does the power of ten, so the
                // division rounds once.
                if (count <= 15 && scale >= -22) {
                    value = static_cast<double>(mantissa);
                    if (scale != 0) value /= kExactPowersOfTen[-scale];
                    if (*token == '-') value = -value;
                } else if (static_cast<std::size_t>(q - token) > kFastNumberChars || !parse_match(token, q, value)) {
                    // Values already added from this line must go, or the character-by-character
                    // replay would add them twice.
                    rows_.discard_row();
                    return false;
                }
                rows_.add_value(value);
                p = q;
                while (p < end && !ends_token(p)) ++p;
                continue;
            }
        }
        // Handles tokens that open with something else, such as "x=5" or "-.5", and numbers with
        // an exponent mark.
        const char* first_digit = nullptr;
        for (; p < end; ++p) {
            if (ends_token(p)) break;
            if (is_digit(*p) && !first_digit) first_digit = p;
        }
        // A word without digits adds nothing, and p already stands at its end.
        if (!first_digit) continue;
        const char* token_end = p;
        // The first match starts at the token's first digit, backed up over a point and a sign.
        const char* start = first_digit;
        bool after_dot = false;
        if (start > token && start[-1] == '.') {
            --start;
            after_dot = true;
        }
        if (start > token && cls(start[-1]) == CharClass::Sign) --start;
        const char* q = first_digit;
        while (q < token_end && is_digit(*q)) ++q;
        // A number that began with a point cannot take a second decimal mark, so ".5.6" yields
        // 0.5.
        if (!after_dot && q + 1 < token_end && (*q == '.' || *q == ',') && is_digit(q[1])) {
            q += 2;
            while (q < token_end && is_digit(*q)) ++q;
        }
        // The exponent counts only if a digit follows the mark and its optional sign; "5eV" yields
        // 5.
        if (q < token_end && cls(*q) == CharClass::ExpMark) {
            const char* e = q + 1;
            if (e < token_end && cls(*e) == CharClass::Sign) ++e;
            if (e < token_end && is_digit(*e)) {
                while (e < token_end && is_digit(*e)) ++e;
                q = e;
            }
        }
        double value = 0.0;
        if (static_cast<std::size_t>(q - start) > kFastNumberChars || !parse_match(start, q, value)) {
            rows_.discard_row();
            return false;
        }
        rows_.add_value(value);
    }
    return true;
}

// Invalid UTF-8 is dropped byte by byte: a broken sequence loses the bytes read so far and the
// offending byte is looked at afresh, which is what a decoder ignoring errors does.
void TextTableParser::on_byte(unsigned char byte) {
    if (cp_remaining_ > 0) {
        if (byte >= next_low_ && byte <= next_high_) {
            cp_ = (cp_ << 6) | (byte & 0x3F);
            // The narrowed range applies to the second byte only; later ones may be any
            // continuation byte.
            next_low_ = 0x80;
            next_high_ = 0xBF;
            if (--cp_remaining_ == 0) on_code_point(cp_);
            return;
        }
        cp_remaining_ = 0;
    }
    if (byte < 0x80) {
        on_char(kAsciiClasses[byte], static_cast<char>(byte));
        return;
    }
    next_low_ = 0x80;
    next_high_ = 0xBF;
    // Lead bytes outside these ranges, and stray continuation bytes, match no branch and are
    // dropped. The narrowed ranges below shut out overlong forms (E0, F0), surrogates (ED) and
    // values above 0x10FFFF (F4).
    if (byte >= 0xC2 && byte <= 0xDF) {
        cp_ = byte & 0x1F;
        cp_remaining_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        cp_ = byte & 0x0F;
        cp_remaining_ = 2;
        if (byte == 0xE0) next_low_ = 0xA0;
        if (byte == 0xED) next_high_ = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        cp_ = byte & 0x07;
        cp_remaining_ = 3;
        if (byte == 0xF0) next_low_ = 0x90;
        if (byte == 0xF4) next_high_ = 0x8F;
    }
}

// Non-ASCII characters can only separate or be filler: a Unicode line separator counts as space
// and does not end the row.
void TextTableParser::on_code_point(char32_t cp) { on_char(is_unicode_space(cp) ? CharClass::Space : CharClass::Other, 0); }

void TextTableParser::on_char(CharClass cls, char ch) {
    if (cls == CharClass::LineFeed) {
        // The LF of a CR LF pair, whose CR has already closed the line, even when the two arrive
        // in different chunks.
        if (after_cr_) {
            after_cr_ = false;
            return;
        }
        end_line();
        return;
    }
    after_cr_ = false;
    if (cls == CharClass::CarriageReturn) {
        end_line();
        after_cr_ = true;
        return;
    }
    if (in_comment_) return;
    // Only a '#' ahead of the first token opens a comment, and leading blanks do not start the
    // line.
    if (!line_started_) {
        if (cls == CharClass::Space) return;
        if (cls == CharClass::Hash) {
            in_comment_ = true;
            return;
        }
        line_started_ = true;
    }
    // The comma held back is settled by this character, which is then handled as usual below. In
    // "1,5" it becomes a point and gives 1.5; in "1, 5" it ends the token and gives 1 and 5.
    if (comma_pending_) {
        comma_pending_ = false;
        if (cls == CharClass::Digit) {
            token_char(CharClass::Dot, '.');
        } else {
            end_token();
        }
    }
    switch (cls) {
    case CharClass::Space:
    case CharClass::Separator:
        end_token();
        prev_digit_ = false;
        break;
    case CharClass::Comma:
        // A comma between two digits is a decimal comma; the next character decides.
        if (prev_digit_) {
            comma_pending_ = true;
        } else {
            end_token();
        }
        prev_digit_ = false;
        break;
    default:
        token_char(cls, ch);
        prev_digit_ = cls == CharClass::Digit;
        break;
    }
}

// Finds the first match of [-+]?\d*\.?\d+(?:[eE][-+]?\d+)? in the token as characters arrive. The
// earliest match always ends up anchored at the token's first digit, taking at most a point and
// a sign right before it.
void TextTableParser::token_char(CharClass cls, char ch) {
    switch (number_) {
    case NumberState::Seek:
        if (cls == CharClass::Digit) {
            if (prev1_ == CharClass::Dot) {
                start_number(prev2_ == CharClass::Sign ? prev2_sign_ : 0, true);
                number_ = NumberState::Fraction;
            } else {
                start_number(prev1_ == CharClass::Sign ? prev1_sign_ : 0, false);
                number_ = NumberState::Integer;
            }
            append_mantissa(ch);
        } else {
            // The last two characters before the first digit are enough, since a number can reach
            // back over one point and one sign. For "-.5" prev2_ holds the sign and prev1_ the
            // point, which gives -0.5.
            prev2_ = prev1_;
            prev2_sign_ = prev1_sign_;
            prev1_ = cls;
            prev1_sign_ = ch;
        }
        return;
    case NumberState::Integer:
        if (cls == CharClass::Digit) {
            append_mantissa(ch);
        } else if (cls == CharClass::Dot) {
            number_ = NumberState::DotPending;
        } else if (cls == CharClass::ExpMark) {
            number_ = NumberState::ExpMark;
        } else {
            finish_number();
        }
        return;
    case NumberState::DotPending:
        if (cls == CharClass::Digit) {
            // The point is written only once a digit follows it, so the mantissa does not end in a
            // bare point.
            append_mantissa('.');
            append_mantissa(ch);
            number_ = NumberState::Fraction;
        } else {
            finish_number();
        }
        return;
    case NumberState::Fraction:
        if (cls == CharClass::Digit) {
            append_mantissa(ch);
        } else if (cls == CharClass::ExpMark) {
            number_ = NumberState::ExpMark;
        } else {
            finish_number();
        }
        return;
    case NumberState::ExpMark:
        if (cls == CharClass::Digit) {
            exponent_ = ch - '0';
            number_ = NumberState::ExpDigits;
        } else if (cls == CharClass::Sign) {
            exp_negative_ = ch == '-';
            number_ = NumberState::ExpSign;
        } else {
            finish_number();
        }
        return;
    case NumberState::ExpSign:
        if (cls == CharClass::Digit) {
            exponent_ = ch - '0';
            number_ = NumberState::ExpDigits;
        } else {
            exp_negative_ = false;
            finish_number();
        }
        return;
    case NumberState::ExpDigits:
        if (cls == CharClass::Digit) {
            if (exponent_ < kExponentSaturation) exponent_ = exponent_ * 10 + (ch - '0');
        } else {
            finish_number();
        }
        return;
    case NumberState::Done:
        // One number per token: the rest is ignored until end_token() returns to Seek.
        return;
    }
}

void TextTableParser::start_number(char sign, bool after_dot) {
    negative_ = sign == '-';
    exp_negative_ = false;
    exponent_ = 0;
    dropped_int_digits_ = 0;
    mantissa_len_ = 0;
    if (after_dot) mantissa_[mantissa_len_++] = '.';
}

// Digits beyond kMantissaCap are not stored. An integer digit is counted instead, so 1030 integer
// digits keep 1024 and add 6 to the exponent; a fraction digit that far along is simply left out.
void TextTableParser::append_mantissa(char ch) {
    if (mantissa_len_ < kMantissaCap) {
        mantissa_[mantissa_len_++] = ch;
    } else if (number_ == NumberState::Integer) {
        ++dropped_int_digits_;  // past the cap an integer digit only scales the value
    }
}

void TextTableParser::finish_number() {
    // An exponent mark or sign that no digit followed is not part of the number.
    if (number_ == NumberState::ExpMark || number_ == NumberState::ExpSign) {
        exponent_ = 0;
        exp_negative_ = false;
    }
    number_ = NumberState::Done;
    const std::int64_t exp10 = (exp_negative_ ? -exponent_ : exponent_) + static_cast<std::int64_t>(dropped_int_digits_);
    // The 32 spare characters hold the 'e' and the longest 64-bit exponent with its sign.
    char text[kMantissaCap + 32];
    std::size_t len = mantissa_len_;
    std::copy(mantissa_, mantissa_ + mantissa_len_, text);
    if (exp10 != 0) {
        text[len++] = 'e';
        len = static_cast<std::size_t>(std::to_chars(text + len, text + sizeof text, exp10).ptr - text);
    }
    double value = 0.0;
    const auto result = std::from_chars(text, text + len, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Decide overflow or underflow from the position of the first significant digit.
        std::size_t i = 0;
        std::int64_t int_digits = 0;
        std::int64_t leading_zeros = 0;
        while (i < mantissa_len_ && mantissa_[i] == '0') ++i;
        while (i < mantissa_len_ && mantissa_[i] != '.') {
            ++int_digits;
            ++i;
        }
        if (int_digits == 0 && i < mantissa_len_) {
            ++i;
            while (i < mantissa_len_ && mantissa_[i] == '0') {
                ++leading_zeros;
                ++i;
            }
        }
        // The power of ten of the leading digit, plus one: "1e400" gives 400 + 1 = 401 and becomes
        // infinity, while "0.001e-400" gives -400 - 2 = -402 and becomes zero.
        const std::int64_t magnitude = int_digits > 0 ? exp10 + int_digits : exp10 - leading_zeros;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    rows_.add_value(negative_ ? -value : value);
}

// Closes the token whether or not it held a number: a number still being read is added now, and
// one in state Done was added before.
void TextTableParser::end_token() {
    if (number_ != NumberState::Seek && number_ != NumberState::Done) finish_number();
    number_ = NumberState::Seek;
    prev1_ = prev2_ = CharClass::Other;
    prev1_sign_ = prev2_sign_ = 0;
}

void TextTableParser::end_line() {
    comma_pending_ = false;
    end_token();
    rows_.end_row();
    line_started_ = false;
    in_comment_ = false;
    prev_digit_ = false;
}

// The order matters: bytes the decoder still holds are parsed first, a cut-off UTF-8 sequence is
// dropped, and end_line() then adds a last line that had no line end.
DataTable TextTableParser::finish() {
    feed_utf8(decoder_.finish());
    cp_remaining_ = 0;
    end_line();
    if (rows_.empty()) throw Error(kNoDataMessage);
    if (const auto k = rows_.column_count(); k && *k > RowCollector::kMaxColumns) {
        throw Error("Arquivo com colunas demais: " + std::to_string(*k) + " números por linha (o limite é " +
                    std::to_string(RowCollector::kMaxColumns) + ").");
    }
    return make_table(rows_.take_columns());
}

DataTable parse_text_table(std::string_view text) {
    TextTableParser parser;
    parser.feed(text);
    return parser.finish();
}

DataTable read_text_table(const std::string& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw Error("Não foi possível abrir o arquivo \"" + excerpt(path) + "\": " + system_reason(errno) + ".");
    TextTableParser parser;
    std::vector<char> buffer(kReadChunkBytes);
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
        parser.feed(std::string_view(buffer.data(), got));
        if (got < buffer.size()) break;
    }
    // A short read means either the end of the file or an error, and only ferror() tells them
    // apart; checking before finish() keeps a partly read file from passing as a table.
    if (std::ferror(file.get())) throw Error("Erro ao ler o arquivo \"" + excerpt(path) + "\": " + system_reason(errno) + ".");
    return parser.finish();
}

}  // namespace velorim::experimental
