// The test a scanned word must pass to be kept: what it declares to the scanner, and the rule that decides.
#pragma once

#include "literals.h"
#include "match.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace quorvella {

// Whether a word passes, for a test other than the anagram of a pattern: each
// search brings its own rule, in a file of its own. It is asked only about
// words of the test's lengths. Each thread judges with its own copy, so a
// rule may keep scratch space.
class WordRule
{
public:
    virtual ~WordRule() = default;
    virtual std::unique_ptr<WordRule> clone() const = 0;
    virtual bool accepts(std::u32string_view word) const = 0;
    // A word of printable ASCII (codes 33 to 126) given as bytes, lowercased,
    // zero bytes after it up to its 16th byte. Asked only about a word that
    // is kept if the rule accepts it.
    virtual bool acceptsAscii(const unsigned char *word, size_t n) const = 0;
};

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
    // Words of `minLength` to `maxLength` characters (at least 1, at most the
    // longest pattern's length) that `rule` keeps, each made of `letters`, a
    // pattern without "?" (an empty one when a word may hold any character),
    // but for at most `blanks` characters.
    WordTest(std::unique_ptr<WordRule> rule, size_t minLength, size_t maxLength, PatternMatcher letters,
             size_t blanks);
    WordTest(const WordTest &other);
    WordTest &operator=(const WordTest &other);
    WordTest(WordTest &&) = default;
    WordTest &operator=(WordTest &&) = default;
    ~WordTest() = default;

    // The pattern whose characters every kept word holds exactly, or null.
    // With one, the kept words have one length and are judged a character
    // at a time, and the quick filter and the check for the pattern's ASCII
    // letters apply.
    const PatternMatcher *exactly() const { return rule_ ? nullptr : &matcher_; }
    // The characters a kept word may hold, but for blanks(), as a pattern.
    const PatternMatcher &letters() const { return matcher_; }
    // How many characters of a kept word may be other than letters().
    size_t blanks() const { return blanks_; }
    bool canMatch() const { return minLength_ <= maxLength_ && (rule_ || matcher_.canMatch()); }
    size_t minLength() const { return minLength_; }
    size_t maxLength() const { return maxLength_; }

    bool accepts(std::u32string_view word) const
    {
        if (!rule_)
            return matcher_.matches(word);
        return word.size() >= minLength_ && word.size() <= maxLength_ && rule_->accepts(word);
    }
    // For a word of printable ASCII (codes 33 to 126) given as bytes, lowercased,
    // zero bytes after it up to its 16th byte.
    bool acceptsAscii(const unsigned char *word, size_t n) const
    {
        if (!rule_)
            return matcher_.matchesAscii(word, n);
        return n >= minLength_ && n <= maxLength_ && rule_->acceptsAscii(word, n);
    }

private:
    std::unique_ptr<WordRule> rule_;
    PatternMatcher matcher_;
    size_t minLength_;
    size_t maxLength_;
    size_t blanks_ = 0;
};

} // namespace quorvella
