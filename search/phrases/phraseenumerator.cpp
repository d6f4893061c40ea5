// The phrases of an index, in their order: fewer words first, then word by word in the collator's order.
#include "phraseenumerator.h"

#include "phrasepairs.h"

#include <algorithm>
#include <cmath>

namespace quorvella {

using phrase::Key;
using phrase::Rest;

PhraseEnumerator::PhraseEnumerator(const PhraseIndex &index, const PhraseSpelling &spelling, const PhraseQuery &query,
                                   const PhraseTake &take, const std::function<bool()> &carryOn)
    : index_(index), spelling_(spelling), query_(query), minLength_(std::max<size_t>(query.minLength, 1)), take_(take),
      pace_(carryOn), splits_(index, pace_, query.minLength)
{
}

void PhraseEnumerator::run()
{
    const Rest &start = index_.start();
    const size_t withCount = spelling_.withCount();
    if (start.length == 0) {
        if (withCount > 0 && withCount <= query_.maxWords)
            hand(nullptr, 0);
        return;
    }
    lastPass_ = query_.maxWords - std::min(query_.maxWords, withCount);
    for (size_t words = 1; words + withCount <= query_.maxWords && !pace_.stopped(); ++words) {
        if (start.length < words * minLength_)
            break;
        if (!index_.reachable(words, start.length))
            continue;
        if (words == 1)
            oneWord();
        else
            level(words, start, 0, index_.usable());
    }
}

bool PhraseEnumerator::hand(const uint32_t *ranks, size_t n)
{
    spelling_.spell(ranks, n, out_);
    if (!take_(out_))
        pace_.stop();
    return !pace_.stopped();
}

void PhraseEnumerator::oneWord()
{
    std::vector<uint32_t> keys, ranks;
    index_.keysOfRest(index_.start(), 0, keys);
    for (uint32_t k : keys)
        ranks.insert(ranks.end(), index_.wordsOf(k).begin(), index_.wordsOf(k).end());
    std::sort(ranks.begin(), ranks.end());
    for (uint32_t r : ranks) {
        if (!hand(&r, 1))
            return;
    }
}

// Phrases of `words` more words for what is left in `r`: the first of them
// taken from `cands` (ranks in order, each fitting in `r`) one by one, in
// rank order, and the rest below it; the last two by pairs().
void PhraseEnumerator::level(size_t words, const Rest &r, uint32_t minRank, const std::vector<uint32_t> &cands)
{
    if (words == 2) {
        pairs(r, minRank);
        return;
    }
    if (r.length < words * minLength_ || !index_.reachable(words, r.length))
        return;
    const size_t longest = r.length - (words - 1) * minLength_;
    std::vector<uint32_t> next;
    Rest rest;
    for (size_t i = 0; i < cands.size() && pace_.carryOn(); ++i) {
        if (prefix_.empty() && words == lastPass_)
            done_ = 1 - std::pow(1 - static_cast<double>(i) / static_cast<double>(cands.size()), words);
        const uint32_t rank = cands[i];
        const uint32_t k = index_.keyOfWord(rank);
        if (index_.keyLength(k) > longest || !index_.reachable(words - 1, r.length - index_.keyLength(k))
            || !index_.fits(r, k, rest))
            continue;
        next.clear();
        if (words > 3) {
            // Only a rest that can still make up the phrase is searched word by word.
            if (!splits_.splits(rest, words - 1, rank))
                continue;
            const bool covered = nextCandidates(rest, cands, i, words, next);
            pace_.carryOn(cands.size() - i);
            if (!covered)
                continue;
        }
        prefix_.push_back(rank);
        level(words - 1, rest, rank, next);
        prefix_.pop_back();
    }
}

// The candidates from `from` on that fit in `rest` as the next of `words`
// words, to `next`; false when some character left is in none of them.
bool PhraseEnumerator::nextCandidates(const Rest &rest, const std::vector<uint32_t> &cands, size_t from, size_t words,
                                      std::vector<uint32_t> &next) const
{
    const PhraseAlphabet &alphabet = index_.alphabet();
    const size_t nextLongest = rest.length - std::min(rest.length, (words - 2) * minLength_);
    Rest unused;
    Key covered;
    for (size_t j = from; j < cands.size(); ++j) {
        const uint32_t kj = index_.keyOfWord(cands[j]);
        if (index_.keyLength(kj) <= nextLongest && index_.fits(rest, kj, unused)) {
            next.push_back(cands[j]);
            const Key h = alphabet.held(index_.key(kj));
            covered.lo |= h.lo;
            covered.hi |= h.hi;
        }
    }
    const Key need = alphabet.held(rest.key);
    return !(need.lo & ~covered.lo) && !(need.hi & ~covered.hi);
}

// The last two words of the phrases that hold prefix_ and then what is left
// in `r`, each word at or after `minRank`: found over keys, then spelled out,
// sorted and handed on, a slice of the batch at a time.
void PhraseEnumerator::pairs(const Rest &r, uint32_t minRank)
{
    if (r.length < 2 * minLength_ || !index_.reachable(2, r.length) || !pace_.carryOn())
        return;
    PhrasePairs batch(query_.heldPairs, minRank);
    const PhraseBranches keys = index_.branches(r, 2);
    const size_t n = prefix_.size();
    prefix_.resize(n + 2);
    for (bool more = true; more;) {
        pairKeys(r, minRank, keys, batch);
        if (pace_.stopped())
            break;
        for (const auto &[a, b] : batch.sorted()) {
            prefix_[n] = a;
            prefix_[n + 1] = b;
            if (!hand(prefix_.data(), n + 2))
                break;
        }
        more = !pace_.stopped() && batch.nextSlice();
    }
    prefix_.resize(n);
}

// Gathers the pairs of `r`'s keys into `batch`: the first key from `keys`,
// the second a look-up of what it leaves.
void PhraseEnumerator::pairKeys(const Rest &r, uint32_t minRank, const PhraseBranches &keys, PhrasePairs &batch)
{
    if (!pace_.carryOn(keys.size()))
        return;
    const uint64_t without = index_.alphabet().gone(r);
    // With the rarest character, the first holds it, and a pair of two such
    // keys is taken from the earlier one; else the first is the longer (keys
    // come longest first).
    const bool rare = keys.character >= 0;
    Rest rest;
    for (size_t i = keys.next(0, without); i < keys.size(); i = keys.next(i + 1, without)) {
        const uint32_t k = keys[i];
        if (index_.lastRank(k) < minRank || !index_.fits(r, k, rest))
            continue;
        if (!pace_.carryOn(index_.keysOfRest(rest, rare ? 0 : k, lastKeys_)))
            return;
        for (uint32_t k2 : lastKeys_) {
            if (index_.lastRank(k2) >= minRank
                && (!rare || k2 >= k
                    || index_.alphabet().countOf(index_.key(k2), static_cast<size_t>(keys.character)) == 0))
                batch.add(index_.wordsOf(k), index_.wordsOf(k2), k == k2);
        }
    }
}

} // namespace quorvella
