// Phrase anagrams: the combinations of words of a list whose characters, taken together, are those of a phrase.
#include "phrases.h"

#include "blanks.h"
#include "phrasekeys.h"
#include "phrasesearch.h"

#include <algorithm>
#include <cmath>

namespace quorvella {

std::optional<size_t> withWordNotFitting(const PhraseQuery &query)
{
    const LettersAndBlanks l = splitBlanks(query.phrase);
    auto have = phrase::counts(l.letters);
    size_t blanks = l.blanks;
    for (size_t i = 0; i < query.with.size(); ++i) {
        if (!phrase::takeOut(have, blanks, query.with[i]))
            return i;
    }
    return std::nullopt;
}

bool PhraseSearch::hand(const uint32_t *ranks, size_t n)
{
    out_.clear();
    size_t w = 0;
    for (size_t i = 0; i < n; ++i) {
        while (w < with_.size() && with_[w].second <= ranks[i])
            out_.push_back(with_[w++].first);
        out_.push_back(words_[ranks[i]]);
    }
    while (w < with_.size())
        out_.push_back(with_[w++].first);
    if (!(*take_)(out_))
        stopped_ = true;
    return !stopped_;
}

void PhraseSearch::oneWord()
{
    std::vector<uint32_t> keys, ranks;
    keysOfRest(start_, 0, keys);
    for (uint32_t k : keys)
        ranks.insert(ranks.end(), keyWords_[k].begin(), keyWords_[k].end());
    std::sort(ranks.begin(), ranks.end());
    for (uint32_t r : ranks) {
        if (!hand(&r, 1))
            return;
    }
}

using phrase::Rest;

namespace {

using Pair = std::pair<uint32_t, uint32_t>;

// The pairs (x, y) with x from `xs`, y from `ys`, both at or after `minRank`,
// x before y (or, with `same`, x at y too), after `after` when given and not
// after `bound`: each list is in rank order, so only the pairs in that window
// are looked at.
void pairsBetween(const std::vector<uint32_t> &xs, const std::vector<uint32_t> &ys, bool same, uint32_t minRank,
                  const Pair *after, const Pair &bound, std::vector<Pair> &out)
{
    for (auto x = std::lower_bound(xs.begin(), xs.end(), std::max(minRank, after ? after->first : 0));
         x != xs.end() && *x <= bound.first; ++x) {
        uint64_t from = std::max<uint64_t>(minRank, same ? *x : uint64_t(*x) + 1);
        if (after && *x == after->first)
            from = std::max<uint64_t>(from, uint64_t(after->second) + 1);
        for (auto y = std::lower_bound(ys.begin(), ys.end(), from); y != ys.end() && Pair(*x, *y) <= bound; ++y)
            out.emplace_back(*x, *y);
    }
}

} // namespace

// The last two words of the phrases that hold prefix_ and then what is left
// in `r`, each word at or after `minRank`: found over keys, then spelled out,
// sorted and handed on. A batch of more pairs than the query holds at once
// is handed on in slices of that many, in order, each found by going over the keys again, so
// that memory stays bounded however many phrases there are.
void PhraseSearch::pairs(const Rest &r, uint32_t minRank)
{
    const size_t minLength = std::max<size_t>(query_.minLength, 1);
    if (r.length < 2 * minLength || !reachable(2, r.length) || !carryOn())
        return;
    std::vector<Pair> batch;
    std::vector<uint32_t> lastKeys;
    Rest rest;
    // The pairs handed on so far end at `last`; those found are kept up to `bound`.
    Pair last;
    const Pair *after = nullptr;
    Pair bound{UINT32_MAX, UINT32_MAX};
    bool sliced = false;
    const size_t slice = std::max<size_t>(query_.heldPairs, 1);
    auto spell = [&](uint32_t k, uint32_t k2) {
        const std::vector<uint32_t> &a = keyWords_[k], &b = keyWords_[k2];
        pairsBetween(a, b, k == k2, minRank, after, bound, batch);
        if (k != k2)
            pairsBetween(b, a, false, minRank, after, bound, batch);
        if (batch.size() >= 2 * slice) {
            std::nth_element(batch.begin(), batch.begin() + static_cast<ptrdiff_t>(slice - 1), batch.end());
            batch.resize(slice);
            bound = *std::max_element(batch.begin(), batch.end());
            sliced = true;
        }
    };
    const Branches keys = branches(r, 2);
    const uint64_t without = gone(r);
    auto everyKeyPair = [&] {
        if (!carryOn(keys.size()))
            return;
        for (size_t i = keys.next(0, without); i < keys.size(); i = keys.next(i + 1, without)) {
            const uint32_t k = keys[i];
            if (lastRank_[k] < minRank || !fits(r, keys_[k], keyLength_[k], rest))
                continue;
            if (keys.character >= 0) {
                // The first holds the rarest character left; a pair of two such
                // keys is taken from the earlier one.
                if (!carryOn(keysOfRest(rest, 0, lastKeys)))
                    return;
                for (uint32_t k2 : lastKeys) {
                    if (lastRank_[k2] >= minRank
                        && (k2 >= k || countOf(keys_[k2], static_cast<size_t>(keys.character)) == 0))
                        spell(k, k2);
                }
            } else {
                // The first is the longer (keys come longest first).
                if (!carryOn(keysOfRest(rest, k, lastKeys)))
                    return;
                for (uint32_t k2 : lastKeys) {
                    if (lastRank_[k2] >= minRank)
                        spell(k, k2);
                }
            }
        }
    };
    const size_t n = prefix_.size();
    prefix_.resize(n + 2);
    for (;;) {
        everyKeyPair();
        if (stopped_)
            break;
        std::sort(batch.begin(), batch.end());
        if (sliced && batch.size() > slice)
            batch.resize(slice);
        for (const auto &[a, b] : batch) {
            prefix_[n] = a;
            prefix_[n + 1] = b;
            if (!hand(prefix_.data(), n + 2))
                break;
        }
        if (!sliced || stopped_ || batch.empty())
            break;
        // The next slice: the pairs after the last one handed on.
        last = batch.back();
        after = &last;
        bound = Pair{UINT32_MAX, UINT32_MAX};
        sliced = false;
        batch.clear();
    }
    prefix_.resize(n);
}

// Phrases of `words` more words for what is left in `r`: the first of them
// taken from `cands` (ranks in order, each fitting in `r`) one by one, in
// rank order, and the rest below it; the last two by pairs().
void PhraseSearch::level(size_t words, const Rest &r, uint32_t minRank, const std::vector<uint32_t> &cands)
{
    if (words == 2) {
        pairs(r, minRank);
        return;
    }
    const size_t minLength = std::max<size_t>(query_.minLength, 1);
    if (r.length < words * minLength || !reachable(words, r.length))
        return;
    const size_t longest = r.length - (words - 1) * minLength;
    std::vector<uint32_t> next;
    Rest rest;
    for (size_t i = 0; i < cands.size() && carryOn(); ++i) {
        if (prefix_.empty() && words == lastPass_)
            done_ = 1 - std::pow(1 - static_cast<double>(i) / static_cast<double>(cands.size()), words);
        const uint32_t rank = cands[i];
        const uint32_t k = keyOfWord_[rank];
        if (keyLength_[k] > longest || !reachable(words - 1, r.length - keyLength_[k])
            || !fits(r, keys_[k], keyLength_[k], rest))
            continue;
        next.clear();
        if (words > 3) {
            // Only a rest that can still make up the phrase is searched word by word.
            if (!splits(rest, words - 1, rank))
                continue;
            const size_t nextLongest = rest.length - std::min(rest.length, (words - 2) * minLength);
            Rest unused;
            Key covered;
            for (size_t j = i; j < cands.size(); ++j) {
                const uint32_t kj = keyOfWord_[cands[j]];
                if (keyLength_[kj] <= nextLongest && fits(rest, keys_[kj], keyLength_[kj], unused)) {
                    next.push_back(cands[j]);
                    const Key h = held(keys_[kj]);
                    covered.lo |= h.lo;
                    covered.hi |= h.hi;
                }
            }
            carryOn(cands.size() - i);
            // Each character left must be in some word that may still come.
            const Key need = held(rest.key);
            if ((need.lo & ~covered.lo) || (need.hi & ~covered.hi))
                continue;
        }
        prefix_.push_back(rank);
        level(words - 1, rest, rank, next);
        prefix_.pop_back();
    }
}

void PhraseSearch::run(const PhraseTake &take, const std::function<bool()> &carryOn)
{
    take_ = &take;
    carryOn_ = &carryOn;
    stopped_ = false;
    const size_t withCount = with_.size();
    if (start_.length == 0) {
        if (withCount > 0 && withCount <= query_.maxWords)
            hand(nullptr, 0);
        return;
    }
    done_ = 0;
    lastPass_ = query_.maxWords - std::min(query_.maxWords, withCount);
    for (size_t words = 1; words + withCount <= query_.maxWords && !stopped_; ++words) {
        if (start_.length < words * std::max<size_t>(query_.minLength, 1))
            break;
        if (!reachable(words, start_.length))
            continue;
        if (words == 1)
            oneWord();
        else
            level(words, start_, 0, usable_);
    }
}

PhraseFinder::PhraseFinder(WordListFile &file, const PhraseQuery &query, const TextCollator &collator,
                           const ScanOptions &options, const std::function<void()> &yield)
    : search_(std::make_unique<PhraseSearch>(file, query, collator, options, yield))
{
}

PhraseFinder::~PhraseFinder() = default;

void PhraseFinder::run(const Take &take, const std::function<bool()> &carryOn) { search_->run(take, carryOn); }

double PhraseFinder::progress() const { return search_->done_; }

} // namespace quorvella
