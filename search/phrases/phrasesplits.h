// Whether what is left of a phrase can still be split into so many words, and what was learnt of such rests.
#pragma once

#include "phraseindex.h"
#include "phrasekeys.h"
#include "phrasepace.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvella {

class PhraseSplits
{
public:
    PhraseSplits(const PhraseIndex &index, PhrasePace &pace, size_t minLength);

    // Whether `r` can be split into exactly `words` words, each at or after
    // `minRank`. False too when the search is to end.
    bool splits(const phrase::Rest &r, size_t words, uint32_t minRank);

private:
    // What splits() has learnt of a remainder and a number of words: the
    // largest first rank known to leave a way to split it, and the smallest
    // known to leave none.
    struct Known
    {
        phrase::Key key;
        uint32_t blanksAndWords = 0; // 0: an empty slot
        uint32_t splitFrom = 0; // 1 + the rank, or 0
        uint32_t noneFrom = UINT32_MAX;
    };
    static constexpr size_t kKnownSlots = size_t(1) << 17;

    bool searchSplits(const phrase::Rest &r, size_t words, uint32_t minRank, uint32_t &firstRank);
    bool lastTwo(const phrase::Rest &rest, uint32_t k, uint32_t minRank, uint32_t &firstRank);
    Known &slotOf(const phrase::Rest &r, uint32_t tag);

    const PhraseIndex &index_;
    PhrasePace &pace_;
    size_t minLength_;
    // A table of fixed size: a slot taken by another remainder is overwritten.
    std::vector<Known> known_;
    std::vector<uint32_t> lastKeys_;
};

} // namespace quorvella
