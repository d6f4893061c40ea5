// The test a scanned word must pass to be kept: an anagram of a pattern, a word made of some of a set of letters, or any word.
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
    for (char32_t c : letters) {
        if (c < 256) {
            ++test.lowHave_[c];
            continue;
        }
        auto it = std::find_if(test.highHave_.begin(), test.highHave_.end(),
                               [c](const auto &p) { return p.first == c; });
        if (it == test.highHave_.end())
            test.highHave_.emplace_back(c, 1);
        else
            ++it->second;
    }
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
    std::array<uint16_t, 256> low = lowHave_;
    uint16_t high[kMaxPatternLength];
    for (size_t k = 0; k < highHave_.size() && k < kMaxPatternLength; ++k)
        high[k] = highHave_[k].second;
    size_t extra = 0;
    for (char32_t c : word) {
        bool taken = false;
        if (c < 256) {
            if (low[c]) {
                --low[c];
                taken = true;
            }
        } else {
            for (size_t k = 0; k < highHave_.size() && k < kMaxPatternLength; ++k) {
                if (highHave_[k].first == c) {
                    if (high[k]) {
                        --high[k];
                        taken = true;
                    }
                    break;
                }
            }
        }
        if (taken)
            continue;
        // A blank never stands for a control character.
        if (c < 32 || ++extra > blanks_)
            return false;
    }
    return true;
}

bool WordTest::acceptsAsciiOther(const unsigned char *word, size_t n) const
{
    if (n < minLength_ || n > maxLength_)
        return false;
    if (kind_ == Kind::Every)
        return true;
    // Every character here is printable, so a blank takes any of them. Count
    // down in the scratch table, then put back only the entries touched.
    size_t extra = 0;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = word[i];
        if (c >= 'A' && c <= 'Z')
            c += 32;
        const unsigned left = lowLeft_[c];
        const unsigned take = left != 0;
        lowLeft_[c] = static_cast<uint16_t>(left - take);
        extra += 1 - take;
    }
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = word[i];
        if (c >= 'A' && c <= 'Z')
            c += 32;
        lowLeft_[c] = lowHave_[c];
    }
    return extra <= blanks_;
}

} // namespace quorvella
