// `MatchPattern`: whether a word is an anagram of the typed pattern, "?" standing for any one character.
#pragma once

#include "literals.h"
#include "text.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quorvella {

// Longest pattern that can match: the original counts positions in 8 bits.
constexpr size_t kMaxPatternLength = 255;

// A pattern prepared once per search. "?" stands for any one character of code
// 32 or above; every other character must be found in the word.
class PatternMatcher
{
public:
    explicit PatternMatcher(Text pattern);

    const Text &pattern() const { return pattern_; }
    size_t length() const { return pattern_.size(); }
    // False for patterns no word can match: empty, too long, or holding a space.
    bool canMatch() const { return canMatch_; }
    bool matches(std::u32string_view word) const;

    // The test of a word without control characters, a character at a time,
    // so that a word can be given up at the first character that finds no
    // place: each takes one of its literals left, else a "?" left.
    class Tally
    {
    public:
        explicit Tally(const PatternMatcher &m);
        // `c` lowercased, of code 32 or above. False once the word cannot match.
        bool place(char32_t c)
        {
            const int id = m_.literalIds_.id(c);
            if (id >= 0 && left_[id])
                --left_[id];
            else if (spare_)
                --spare_;
            else
                return false;
            ++placed_;
            return true;
        }
        bool complete() const { return m_.canMatch_ && placed_ == m_.pattern_.size(); }

    private:
        const PatternMatcher &m_;
        uint8_t left_[kMaxPatternLength];
        size_t spare_;
        size_t placed_ = 0;
    };
    // For a word of printable ASCII (codes 33 to 126) given as bytes, lowercased on the fly.
    bool matchesAscii(const unsigned char *word, size_t n) const;
    // One bit, (c & 31), for every ASCII literal c: a word that lacks one of
    // these bits in its own such mask cannot match. Letters share a bit with
    // their capitals, so the test needs no lowercasing.
    uint32_t asciiLiteralBits() const { return asciiBits_; }
    // Whether the pattern holds a "?".
    bool hasWildcard() const { return literals_ < pattern_.size(); }
    // Whether the pattern holds the character c, of code below 256.
    bool holdsLowChar(unsigned char c) const { return lowNeed_[c] != 0; }

private:
    bool scanMatches(std::u32string_view word) const;

    Text pattern_;
    bool canMatch_ = false;
    size_t literals_ = 0;
    uint32_t asciiBits_ = 0;
    std::array<uint8_t, 256> lowNeed_{};
    // Scratch copy of lowNeed_ for matchesAscii, restored after every call.
    mutable std::array<uint8_t, 256> lowLeft_{};
    // Literals by number: how often each stands in the pattern, and where
    // (positions in order, those of literal k from litStart_[k] on), so that
    // a word of any script is matched in time linear in its length.
    LiteralTable literalIds_;
    std::vector<uint8_t> litCount_;
    std::vector<uint8_t> litStart_;
    std::vector<uint8_t> litPos_;
    // Positions of the "?"s, in order.
    std::vector<uint8_t> wildPos_;
};

// The word when it is made of exactly the pattern's characters, else the empty text.
Text MatchPattern(const Text &word, const Text &pattern);

} // namespace quorvella
