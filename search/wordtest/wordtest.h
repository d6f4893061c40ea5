// The test a scanned word must pass to be kept: an anagram of a pattern, a word made of some of a set of letters, or
// any word.
#pragma once

#include "literals.h"
#include "match.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvella {

// Given to the scanner as a value. Words come to it lowercased, their
// removed punctuation gone, exactly as the anagram search sees them. The
// scanner asks a test what it declares (its range of lengths, the letters a
// kept word may hold, how many blanks, whether it keeps exactly a pattern's
// characters), and its fast paths follow from those answers.
class WordTest
{
public:
    // The window's search: words made of exactly the pattern's characters.
    WordTest(PatternMatcher matcher);
    // Words of `minLength` characters or more made of some of `letters`, each
    // used at most once, with `blanks` more characters free, each standing for
    // any one character of code 32 or above. `letters` holds no "?" and no
    // space; words are as long as letters and blanks together at most (and
    // never longer than the longest pattern).
    static WordTest within(const Text &letters, size_t blanks, size_t minLength);
    // Every word that is not empty, up to the longest pattern's length.
    static WordTest every();

    // The pattern whose characters every kept word holds exactly, or null.
    // With one, the kept words have one length and are judged a character
    // at a time, and the quick filter and the check for the pattern's ASCII
    // letters apply.
    const PatternMatcher *exactly() const { return kind_ == Kind::Anagram ? &matcher_ : nullptr; }
    // The characters a kept word may hold, but for blanks(), as a pattern
    // without "?": the anagram's pattern, or the letters of a test within
    // letters with at most one blank; an empty pattern when a word may hold
    // any character.
    const PatternMatcher &letters() const { return kind_ == Kind::Anagram ? matcher_ : letters_; }
    // How many characters of a kept word may be other than letters().
    size_t blanks() const { return blanks_; }
    bool canMatch() const { return minLength_ <= maxLength_ && (kind_ != Kind::Anagram || matcher_.canMatch()); }
    size_t minLength() const { return minLength_; }
    size_t maxLength() const { return maxLength_; }

    bool accepts(std::u32string_view word) const
    {
        if (kind_ == Kind::Anagram)
            return matcher_.matches(word);
        return acceptsOther(word);
    }
    // For a word of printable ASCII (codes 33 to 126) given as bytes, lowercased on the fly.
    bool acceptsAscii(const unsigned char *word, size_t n) const
    {
        if (kind_ == Kind::Anagram)
            return matcher_.matchesAscii(word, n);
        return acceptsAsciiOther(word, n);
    }

private:
    enum class Kind { Anagram, Within, Every };
    WordTest(Kind kind, size_t minLength, size_t maxLength);
    bool acceptsOther(std::u32string_view word) const;
    bool acceptsAsciiOther(const unsigned char *word, size_t n) const;

    Kind kind_;
    PatternMatcher matcher_;
    PatternMatcher letters_{Text()};
    size_t minLength_;
    size_t maxLength_;
    size_t blanks_ = 0;
    // How often each letter may be used (a word has at most 255 characters,
    // so counts stop there): by the letter's number, and by code for codes
    // below 256, which is how ASCII words are tried.
    LiteralTable letterIds_;
    std::vector<uint8_t> have_;
    std::array<uint8_t, 256> lowHave_{};
    // Scratch copies of the counts, restored after every call.
    mutable std::vector<uint8_t> left_;
    mutable std::array<uint8_t, 256> lowLeft_{};
};

} // namespace quorvella
