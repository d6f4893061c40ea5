// `MatchPattern`: whether a word is an anagram of the typed pattern, "?" standing for any one character.
#include "match.h"

#include <algorithm>

namespace quorvella {

PatternMatcher::PatternMatcher(Text pattern) : pattern_(std::move(pattern))
{
    const size_t n = pattern_.size();
    canMatch_ = n > 0 && n <= kMaxPatternLength && pattern_.find(U' ') == Text::npos;
    if (!canMatch_)
        return;
    for (char32_t c : pattern_) {
        if (c == U'?')
            continue;
        ++literals_;
        if (c < 128)
            asciiBits_ |= uint32_t(1) << (c & 31);
        if (c < 256) {
            ++lowNeed_[c];
            continue;
        }
        auto it = std::find_if(highNeed_.begin(), highNeed_.end(), [c](const auto &p) { return p.first == c; });
        if (it == highNeed_.end())
            highNeed_.emplace_back(c, 1);
        else
            ++it->second;
    }
    lowLeft_ = lowNeed_;
}

bool PatternMatcher::matches(std::u32string_view word) const
{
    if (!canMatch_ || word.size() != pattern_.size())
        return false;
    // A control character never stands for "?", so with one in the word the
    // outcome depends on the order of the scan: run it as it is.
    for (char32_t c : word) {
        if (c < 32)
            return scanMatches(word);
    }
    // Otherwise every "?" is taken by some character, and the word matches when
    // it holds each literal at least as often as the pattern does.
    std::array<uint8_t, 256> low = lowNeed_;
    uint8_t high[kMaxPatternLength];
    for (size_t k = 0; k < highNeed_.size(); ++k)
        high[k] = highNeed_[k].second;
    size_t found = 0;
    for (char32_t c : word) {
        if (c < 256) {
            if (low[c]) {
                --low[c];
                ++found;
            }
            continue;
        }
        for (size_t k = 0; k < highNeed_.size(); ++k) {
            if (highNeed_[k].first == c) {
                if (high[k]) {
                    --high[k];
                    ++found;
                }
                break;
            }
        }
    }
    return found == literals_;
}

bool PatternMatcher::matchesAscii(const unsigned char *word, size_t n) const
{
    if (!canMatch_ || n != pattern_.size())
        return false;
    // Every character here is printable, so "?" takes any of them.
    if (literals_ == 0)
        return true;
    // Count down in the scratch table, then put back only the entries touched,
    // which is cheaper than copying the table for every word.
    size_t found = 0;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = word[i];
        if (c >= 'A' && c <= 'Z')
            c += 32;
        // Branch-free: letters are unpredictable.
        const unsigned left = lowLeft_[c];
        const unsigned take = left != 0;
        lowLeft_[c] = static_cast<uint8_t>(left - take);
        found += take;
    }
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = word[i];
        if (c >= 'A' && c <= 'Z')
            c += 32;
        lowLeft_[c] = lowNeed_[c];
    }
    return found == literals_;
}

bool PatternMatcher::scanMatches(std::u32string_view word) const
{
    // Each word character takes every free "?" its scan passes (when it is not a
    // control character) and stops at the first equal free literal. Used
    // positions turn into spaces, which no word holds.
    Text work = pattern_;
    const size_t n = work.size();
    size_t used = 0;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            if (work[j] == U'?' && word[i] >= 32) {
                work[j] = U' ';
                ++used;
            }
            if (word[i] == work[j]) {
                work[j] = U' ';
                ++used;
                break;
            }
        }
    }
    return used == n;
}

Text MatchPattern(const Text &word, const Text &pattern)
{
    return PatternMatcher(pattern).matches(word) ? word : Text();
}

} // namespace quorvella
