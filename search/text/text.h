// Texts of the word search: sequences of Unicode code points.
#pragma once

#include <QList>
#include <QString>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quorvella {

using Text = std::u32string;
using TextList = std::vector<Text>;

// Simple one-to-one Unicode lowercase mapping, so a text never changes length.
char32_t lowerChar(char32_t c);
Text lowercase(Text text);

Text toText(const QString &s);
// Appends one character (any value below 2^21) in UTF-8's layout.
void appendUtf8(char32_t c, std::string &out);
QString toQString(std::u32string_view t);

// Windows-1252; the bytes that code page leaves undefined map to U+0080..U+009F.
char32_t cp1252ToUnicode(unsigned char b);

enum class Utf8Step { Malformed, More, Character };

// UTF-8 read a byte at a time: the one place that decides which byte
// sequences are well formed, how long each is and which character it stands
// for. The state is kept between bytes, so a sequence may span pieces of input.
// kDecodes: whether the character is put together too (a check needs not).
template <bool kDecodes> class Utf8Steps
{
public:
    using Step = Utf8Step;

    // After Malformed the decoder is ready for a new sequence.
    Step step(unsigned char b)
    {
        if (need_ == 0)
            return lead(b);
        if (b < lo_ || b > hi_) {
            need_ = 0;
            lo_ = 0x80;
            hi_ = 0xBF;
            return Step::Malformed;
        }
        if constexpr (kDecodes)
            cp_ = (cp_ << 6) | (b & 0x3F);
        lo_ = 0x80;
        hi_ = 0xBF;
        return --need_ ? Step::More : Step::Character;
    }
    // The character the last Character step completed.
    char32_t character() const { return cp_; }
    bool midSequence() const { return need_ != 0; }

private:
    Step lead(unsigned char b)
    {
        if constexpr (kDecodes)
            cp_ = b;
        if (b < 0x80)
            return Step::Character;
        if (b < 0xC2 || b > 0xF4)
            return Step::Malformed;
        need_ = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        if constexpr (kDecodes)
            cp_ = b & (0x3F >> need_);
        // The first continuation byte's range (80 to BF between sequences)
        // shuts out the overlong forms (after E0 and F0), the surrogates
        // (after ED) and what lies beyond U+10FFFF (after F4).
        switch (b) {
        case 0xE0:
            lo_ = 0xA0;
            break;
        case 0xED:
            hi_ = 0x9F;
            break;
        case 0xF0:
            lo_ = 0x90;
            break;
        case 0xF4:
            hi_ = 0x8F;
            break;
        default:
            break;
        }
        return Step::More;
    }

    struct NoCharacter
    {
    };
    [[no_unique_address]] std::conditional_t<kDecodes, char32_t, NoCharacter> cp_{};
    unsigned need_ = 0;
    unsigned char lo_ = 0x80, hi_ = 0xBF;
};

using Utf8Decoder = Utf8Steps<true>;

// Incremental UTF-8 check: bytes may come in pieces, a sequence may span them.
class Utf8Checker
{
public:
    // False once the bytes seen so far cannot be UTF-8.
    bool feed(const unsigned char *q, size_t n);
    bool midSequence() const { return steps_.midSequence(); }

private:
    Utf8Steps<false> steps_;
};

bool isValidUtf8(std::string_view bytes);

enum class Encoding { Utf8, Cp1252 };

// Length of the well-formed UTF-8 sequence at p (at most n bytes, n at least
// 1), with its character in cp; 0 if malformed.
size_t utf8SequenceLength(const unsigned char *p, size_t n, char32_t &cp);

// Hands `f` each character of bytes of a file already judged to be in `enc`,
// until `f` returns false, and says whether it never did. Malformed UTF-8
// yields U+FFFD per bad byte, so the call is safe on any input.
template <typename F> bool decodeEach(std::string_view bytes, Encoding enc, F f)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t n = bytes.size();
    if (enc == Encoding::Cp1252) {
        for (size_t i = 0; i < n; ++i) {
            if (!f(cp1252ToUnicode(p[i])))
                return false;
        }
        return true;
    }
    for (size_t i = 0; i < n;) {
        char32_t cp;
        const size_t len = utf8SequenceLength(p + i, n - i, cp);
        if (!f(len ? cp : U'\uFFFD'))
            return false;
        i += len ? len : 1;
    }
    return true;
}

// All of them, appended to `out`.
void decodeAppend(std::string_view bytes, Encoding enc, Text &out);
Text decode(std::string_view bytes, Encoding enc);

} // namespace quorvella
