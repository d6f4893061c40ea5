// The word rules, stated once: what ends a line, what splits and trims words, what is dropped from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvella {

// A line ends at CR or LF.
constexpr bool isLineEnd(char32_t c) { return c == U'\r' || c == U'\n'; }

// Characters up to code 32 are trimmed from both ends of a line.
constexpr bool isTrimmed(char32_t c) { return c <= 32; }

// Runs of spaces, and nothing else, split the rest of a line into words.
constexpr bool isWordSeparator(char32_t c) { return c == U' '; }

// ',', '.', ';' and ':' are removed from words wherever they stand.
constexpr bool isRemovedPunctuation(char32_t c) { return c == U',' || c == U'.' || c == U';' || c == U':'; }

// Control characters other than line ends: trimmed like blanks before a
// line's first word and after its last, characters of a word elsewhere.
constexpr bool isControl(char32_t c) { return isTrimmed(c) && c != U' ' && !isLineEnd(c); }

// A NUL byte ends the content.
constexpr bool endsContent(unsigned char b) { return b == 0; }

// The rules as the scanner applies them to bytes, before decoding: every
// byte below 128 is the same character in either encoding.

// Bytes 0x80 to 0xBF carry on a UTF-8 character; they add no character of their own.
constexpr bool isUtf8Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// What ends a word in the scan: a space or a line end.
constexpr bool endsWord(unsigned char b) { return isWordSeparator(b) || isLineEnd(b); }

// A byte that starts a character that counts towards a word's length.
constexpr bool countsInWord(unsigned char b, bool utf8)
{
    return !endsWord(b) && !isRemovedPunctuation(b) && !(utf8 && isUtf8Continuation(b));
}

// How many characters of a word's bytes count towards its length.
constexpr size_t countedChars(std::string_view word, bool utf8)
{
    size_t n = 0;
    for (const char c : word)
        n += countsInWord(static_cast<unsigned char>(c), utf8);
    return n;
}

// Printable ASCII that stays in a word: a word of these bytes alone is its
// own key once its capitals are lowered.
constexpr bool isPlainWordByte(unsigned char b) { return !isTrimmed(b) && b < 127 && !isRemovedPunctuation(b); }

// The vector code finds the removed punctuation with two compares: ',' and
// '.' differ only in bit 1, ':' and ';' only in bit 0.
constexpr bool isRemovedPunctuationByPairs(unsigned char b) { return (b | 2) == '.' || (b | 1) == ';'; }

template <typename Rule> constexpr bool holdsForEveryByte(Rule rule)
{
    for (unsigned b = 0; b < 256; ++b) {
        if (!rule(static_cast<unsigned char>(b)))
            return false;
    }
    return true;
}

static_assert(holdsForEveryByte([](unsigned char b) {
    return isRemovedPunctuationByPairs(b) == isRemovedPunctuation(b);
}));

} // namespace quorvella
