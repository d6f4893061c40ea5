// The test a scanned word must pass to be kept: an anagram of a pattern, a word made of some of a set of letters, or
// any word.
#include "wordtest.h"

#include <algorithm>

namespace quorvella {

WordTest::WordTest(PatternMatcher matcher)
    : kind_(Kind::Anagram), matcher_(std::move(matcher)), minLength_(matcher_.length()), maxLength_(matcher_.length())
{
}

WordTest::WordTest(Kind kind, size_t minLength, size_t maxLength)
    : kind_(kind), matcher_(Text()), minLength_(std::max<size_t>(minLength, 1)),
      maxLength_(std::min(maxLength, kMaxPatternLength))
{
}

WordTest WordTest::within(const Text &letters, size_t blanks, size_t minLength)
{
    WordTest test(Kind::Within, minLength, letters.size() + blanks);
    test.blanks_ = blanks;
    if (blanks <= 1)
        test.letters_ = PatternMatcher(letters);
    // Each letter once, with how often it stands in the letters.
    Text sorted = letters;
    std::sort(sorted.begin(), sorted.end());
    std::vector<char32_t> distinct;
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i])
            ++j;
        const auto count = static_cast<uint8_t>(std::min(j - i, kMaxPatternLength));
        distinct.push_back(sorted[i]);
        test.have_.push_back(count);
        if (sorted[i] < 256)
            test.lowHave_[sorted[i]] = count;
        i = j;
    }
    test.letterIds_ = LiteralTable(distinct);
    test.left_ = test.have_;
    test.lowLeft_ = test.lowHave_;
    return test;
}

WordTest WordTest::every() { return WordTest(Kind::Every, 1, kMaxPatternLength); }

bool WordTest::acceptsOther(std::u32string_view word) const
{
    if (word.size() < minLength_ || word.size() > maxLength_)
        return false;
    if (kind_ == Kind::Every)
        return true;
    // Each character takes one of its letters left, else a blank; a blank
    // never stands for a control character. The counts the word took are put
    // back afterwards.
    size_t extra = 0, tried = 0;
    bool fits = true;
    for (; tried < word.size() && fits; ++tried) {
        const char32_t c = word[tried];
        const int id = letterIds_.id(c);
        if (id >= 0 && left_[static_cast<size_t>(id)] != 0)
            --left_[static_cast<size_t>(id)];
        else
            fits = c >= 32 && ++extra <= blanks_;
    }
    for (size_t i = 0; i < tried; ++i) {
        const int id = letterIds_.id(word[i]);
        if (id >= 0)
            left_[static_cast<size_t>(id)] = have_[static_cast<size_t>(id)];
    }
    return fits;
}

bool WordTest::acceptsAsciiOther(const unsigned char *word, size_t n) const
{
    if (n < minLength_ || n > maxLength_)
        return false;
    if (kind_ == Kind::Every)
        return true;
    // Every character here is printable, so a blank takes any of them.
    return n - takeAscii(word, n, lowLeft_, lowHave_) <= blanks_;
}

} // namespace quorvella
