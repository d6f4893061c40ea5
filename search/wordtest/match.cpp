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
    // Distinct literals in order of first appearance, then their positions.
    std::vector<char32_t> distinct;
    std::vector<std::vector<uint8_t>> positions;
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = pattern_[i];
        if (c == U'?') {
            wildPos_.push_back(static_cast<uint8_t>(i));
            continue;
        }
        ++literals_;
        if (c < 128)
            asciiBits_ |= uint32_t(1) << (c & 31);
        if (c < 256)
            ++lowNeed_[c];
        auto it = std::find(distinct.begin(), distinct.end(), c);
        if (it == distinct.end()) {
            distinct.push_back(c);
            positions.emplace_back();
            it = distinct.end() - 1;
        }
        positions[static_cast<size_t>(it - distinct.begin())].push_back(static_cast<uint8_t>(i));
    }
    lowLeft_ = lowNeed_;
    literalIds_ = LiteralTable(distinct);
    for (size_t k = 0; k < distinct.size(); ++k) {
        litCount_.push_back(static_cast<uint8_t>(positions[k].size()));
        litStart_.push_back(static_cast<uint8_t>(litPos_.size()));
        litPos_.insert(litPos_.end(), positions[k].begin(), positions[k].end());
    }
    litStart_.push_back(static_cast<uint8_t>(litPos_.size()));
}

PatternMatcher::Tally::Tally(const PatternMatcher &m) : m_(m), spare_(m.wildPos_.size())
{
    std::copy(m.litCount_.begin(), m.litCount_.end(), left_);
}

bool PatternMatcher::matches(std::u32string_view word) const
{
    if (!canMatch_ || word.size() != pattern_.size())
        return false;
    // A control character never stands for "?", so with one in the word the
    // outcome depends on the order of the scan: run it as it is.
    if (std::any_of(word.begin(), word.end(), [](char32_t c) { return c < 32; }))
        return scanMatches(word);
    // Otherwise every "?" is taken by some character, and the word matches when
    // it holds each literal at least as often as the pattern does.
    Tally tally(*this);
    for (char32_t c : word) {
        if (!tally.place(c))
            return false;
    }
    return tally.complete();
}

bool PatternMatcher::matchesAscii(const unsigned char *word, size_t n) const
{
    if (!canMatch_ || n != pattern_.size())
        return false;
    // Every character here is printable, so "?" takes any of them.
    if (literals_ == 0)
        return true;
    return takeAscii(word, n, lowLeft_, lowNeed_) == literals_;
}

bool PatternMatcher::scanMatches(std::u32string_view word) const
{
    // The scan, position by position: each word character takes every free
    // "?" before the first free literal equal to it (all of them when there
    // is none, and none when it is a control character), and then that
    // literal. Free "?"s are always those after the last one taken, and free
    // literals of a character those after its last one taken, so two
    // counters stand in for marking positions used.
    const size_t n = pattern_.size();
    uint8_t next[kMaxPatternLength];
    std::copy(litStart_.begin(), litStart_.end() - 1, next);
    size_t wild = 0, used = 0;
    for (char32_t c : word) {
        const int id = literalIds_.id(c);
        size_t at = n;
        if (id >= 0 && next[id] < litStart_[static_cast<size_t>(id) + 1])
            at = litPos_[next[id]];
        if (c >= 32) {
            while (wild < wildPos_.size() && wildPos_[wild] < at) {
                ++wild;
                ++used;
            }
        }
        if (at < n) {
            ++next[id];
            ++used;
        }
    }
    return used == n;
}

Text MatchPattern(const Text &word, const Text &pattern)
{
    return PatternMatcher(pattern).matches(word) ? word : Text();
}

} // namespace quorvella
