// Whether what is left of a phrase can still be split into so many words, and what was learnt of such rests.
#include "phrasesplits.h"

#include <algorithm>

namespace quorvella {

using phrase::Key;
using phrase::KeyHash;
using phrase::Rest;

PhraseSplits::PhraseSplits(const PhraseIndex &index, PhrasePace &pace, size_t minLength)
    : index_(index), pace_(pace), minLength_(std::max<size_t>(minLength, 1))
{
}

PhraseSplits::Known &PhraseSplits::slotOf(const Rest &r, uint32_t tag)
{
    return known_[KeyHash()(Key{r.key.lo ^ tag, r.key.hi}) & (kKnownSlots - 1)];
}

// Some word must hold the rarest character left, so the search branches on
// the keys that hold it (or on the longest words, when they are fewer).
bool PhraseSplits::splits(const Rest &r, size_t words, uint32_t minRank)
{
    if (r.length < words * minLength_ || !index_.reachable(words, r.length) || !pace_.carryOn())
        return false;
    if (words == 1) {
        std::vector<uint32_t> lastKeys;
        pace_.carryOn(index_.keysOfRest(r, 0, lastKeys));
        return !pace_.stopped()
            && std::any_of(lastKeys.begin(), lastKeys.end(), [&](uint32_t k) { return index_.lastRank(k) >= minRank; });
    }
    if (known_.empty())
        known_.resize(kKnownSlots);
    // Blanks and words share one number; a rest too large for it is not remembered.
    const bool remembered = words < 256 && r.blanks < (size_t(1) << 23);
    const uint32_t tag = static_cast<uint32_t>(r.blanks << 8 | words);
    if (const Known &slot = slotOf(r, tag); remembered && slot.blanksAndWords == tag && slot.key == r.key) {
        if (minRank < slot.splitFrom)
            return true;
        if (minRank >= slot.noneFrom)
            return false;
    }
    uint32_t firstRank = 0;
    const bool found = searchSplits(r, words, minRank, firstRank);
    if (pace_.stopped() || !remembered)
        return found && !pace_.stopped();
    // The slot may have been taken meanwhile, by a search further down.
    Known &again = slotOf(r, tag);
    if (again.blanksAndWords != tag || !(again.key == r.key))
        again = Known{r.key, tag, 0, UINT32_MAX};
    if (found)
        again.splitFrom = std::max(again.splitFrom, firstRank + 1);
    else
        again.noneFrom = std::min(again.noneFrom, minRank);
    return found;
}

// The search itself, of two words or more; `firstRank` is the largest first
// rank sure to leave a way to split `r`, when there is one.
bool PhraseSplits::searchSplits(const Rest &r, size_t words, uint32_t minRank, uint32_t &firstRank)
{
    Rest rest;
    const PhraseBranches keys = index_.branches(r, words);
    pace_.carryOn(keys.size());
    const uint64_t without = index_.alphabet().gone(r);
    for (size_t i = keys.next(0, without); i < keys.size(); i = keys.next(i + 1, without)) {
        const uint32_t k = keys[i];
        if (index_.lastRank(k) < minRank || !index_.fits(r, k, rest))
            continue;
        if (words == 2) {
            if (lastTwo(rest, k, minRank, firstRank))
                return true;
        } else if (splits(rest, words - 1, minRank)) {
            // The rest splits from minRank on; that is all that is sure of it.
            firstRank = minRank;
            return true;
        }
        if (pace_.stopped())
            return false;
    }
    return false;
}

// Whether a word of `rest`'s own key follows the word of key `k`.
bool PhraseSplits::lastTwo(const Rest &rest, uint32_t k, uint32_t minRank, uint32_t &firstRank)
{
    pace_.carryOn(index_.keysOfRest(rest, 0, lastKeys_));
    for (uint32_t k2 : lastKeys_) {
        if (index_.lastRank(k2) >= minRank) {
            firstRank = std::min(index_.lastRank(k), index_.lastRank(k2));
            return true;
        }
    }
    return false;
}

} // namespace quorvella
