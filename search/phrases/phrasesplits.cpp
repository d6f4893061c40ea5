// Whether what is left of a phrase can still be split into so many words: a search that branches on the rarest
// character left.
#include "phrasesearch.h"

#include <algorithm>

namespace quorvella {

using phrase::Rest;

// The character of what is left that the fewest keys hold; -1 when only
// blanks are left. One of the words that take up the rest holds it.
int PhraseSearch::rarest(const Rest &r) const
{
    int best = -1;
    for (size_t f = 0; f < fields_.size(); ++f) {
        if (countOf(r.key, f) > 0 && (best < 0 || keysWith_[f].size() < keysWith_[static_cast<size_t>(best)].size()))
            best = static_cast<int>(f);
    }
    return best;
}

PhraseSearch::Branches PhraseSearch::branches(const Rest &r, size_t words) const
{
    const size_t minLength = std::max<size_t>(query_.minLength, 1);
    const size_t longest = r.length - (words - 1) * minLength;
    Branches longWords;
    longWords.fields = fieldsOf_.data();
    longWords.from = firstAtMost(longest);
    longWords.to = std::max(longWords.from, firstAtMost((r.length + words - 1) / words - 1));
    const int c = rarest(r);
    if (c < 0)
        return longWords;
    const std::vector<uint32_t> &with = keysWith_[static_cast<size_t>(c)];
    Branches rare;
    rare.list = with.data();
    rare.fields = fieldsWith_[static_cast<size_t>(c)].data();
    rare.character = c;
    rare.from = static_cast<size_t>(
        std::partition_point(with.begin(), with.end(), [&](uint32_t k) { return keyLength_[k] > longest; })
        - with.begin());
    rare.to = with.size();
    // Few long words fit a rest of many characters, while many short words
    // holding its rarest character may: a fitting key costs a look-up.
    return 8 * rare.size() < longWords.size() ? rare : longWords;
}

// Asks now and then whether to go on, however long no phrase is found.
bool PhraseSearch::carryOn(size_t work)
{
    steps_ += work;
    if (steps_ >= nextAsk_) {
        nextAsk_ = steps_ + (uint64_t(1) << 16);
        if (*carryOn_ && !(*carryOn_)())
            stopped_ = true;
    }
    return !stopped_;
}

// Whether what is left in `r` can be split into exactly `words` words, each
// at or after `minRank`. The search branches on the rarest character left,
// as some word must hold it (or on the longest words, when they are fewer);
// what it learns is kept in known_.
bool PhraseSearch::splits(const Rest &r, size_t words, uint32_t minRank)
{
    const size_t minLength = std::max<size_t>(query_.minLength, 1);
    if (r.length < words * minLength || !reachable(words, r.length) || !carryOn())
        return false;
    std::vector<uint32_t> lastKeys;
    if (words == 1) {
        carryOn(keysOfRest(r, 0, lastKeys));
        return !stopped_ && std::any_of(lastKeys.begin(), lastKeys.end(), [&](uint32_t k) { return lastRank_[k] >= minRank; });
    }
    if (known_.empty())
        known_.resize(kKnownSlots);
    // Blanks and words share one number; a rest too large for it is not remembered.
    const bool remembered = words < 256 && r.blanks < (size_t(1) << 23);
    const uint32_t tag = static_cast<uint32_t>(r.blanks << 8 | words);
    Known &slot = known_[KeyHash()(Key{r.key.lo ^ tag, r.key.hi}) & (kKnownSlots - 1)];
    if (remembered && slot.blanksAndWords == tag && slot.key == r.key) {
        if (minRank < slot.splitFrom)
            return true;
        if (minRank >= slot.noneFrom)
            return false;
    }
    bool found = false;
    uint32_t firstRank = 0;
    Rest rest;
    const Branches keys = branches(r, words);
    carryOn(keys.size());
    const uint64_t without = gone(r);
    for (size_t i = keys.next(0, without); i < keys.size(); i = keys.next(i + 1, without)) {
        const uint32_t k = keys[i];
        if (lastRank_[k] < minRank || !fits(r, keys_[k], keyLength_[k], rest))
            continue;
        if (words == 2) {
            carryOn(keysOfRest(rest, 0, lastKeys));
            for (uint32_t k2 : lastKeys) {
                if (lastRank_[k2] >= minRank) {
                    found = true;
                    firstRank = std::min(lastRank_[k], lastRank_[k2]);
                    break;
                }
            }
        } else if (splits(rest, words - 1, minRank)) {
            found = true;
            // The rest splits from minRank on; that is all that is sure of it.
            firstRank = minRank;
        }
        if (found || stopped_)
            break;
    }
    if (stopped_ || !remembered)
        return found && !stopped_;
    // The slot may have been taken meanwhile, by a search further down.
    Known &again = known_[KeyHash()(Key{r.key.lo ^ tag, r.key.hi}) & (kKnownSlots - 1)];
    if (again.blanksAndWords != tag || !(again.key == r.key))
        again = Known{r.key, tag, 0, UINT32_MAX};
    if (found)
        again.splitFrom = std::max(again.splitFrom, firstRank + 1);
    else
        again.noneFrom = std::min(again.noneFrom, minRank);
    return found;
}

} // namespace quorvella
