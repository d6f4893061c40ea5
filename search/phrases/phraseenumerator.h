// The phrases of an index, in their order: fewer words first, then word by word in the collator's order.
#pragma once

#include "phraseindex.h"
#include "phrasekeys.h"
#include "phrasepace.h"
#include "phrasequery.h"
#include "phrasespelling.h"
#include "phrasesplits.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace quorvella {

class PhrasePairs;

// One pass over the phrases of an index, handing each to `take`. The first
// words of a phrase are tried one by one, in rank order, and each only when
// what it leaves can still be split; the last two are found as pairs of keys.
class PhraseEnumerator
{
public:
    // All given must outlive this.
    PhraseEnumerator(const PhraseIndex &index, const PhraseSpelling &spelling, const PhraseQuery &query,
                     const PhraseTake &take, const std::function<bool()> &carryOn);

    void run();
    // How much of the pass is done, from 0 to 1: the share of the phrases of
    // the most words that the first words tried so far lead to, counted as if
    // every word led to as many; the passes of fewer words are quick.
    double progress() const { return done_; }

private:
    void oneWord();
    void level(size_t words, const phrase::Rest &r, uint32_t minRank, const std::vector<uint32_t> &cands);
    bool nextCandidates(const phrase::Rest &rest, const std::vector<uint32_t> &cands, size_t from, size_t words,
                        std::vector<uint32_t> &next) const;
    void pairs(const phrase::Rest &r, uint32_t minRank);
    void pairKeys(const phrase::Rest &r, uint32_t minRank, const PhraseBranches &keys, PhrasePairs &batch);
    bool hand(const uint32_t *ranks, size_t n);

    const PhraseIndex &index_;
    const PhraseSpelling &spelling_;
    const PhraseQuery &query_;
    const size_t minLength_;
    const PhraseTake &take_;
    PhrasePace pace_;
    PhraseSplits splits_;
    double done_ = 0;
    // The word count of the last pass, whose progress is told.
    size_t lastPass_ = 0;
    // The ranks of the words of the phrase being made, so far.
    std::vector<uint32_t> prefix_;
    std::vector<std::string_view> out_;
    std::vector<uint32_t> lastKeys_;
};

} // namespace quorvella
