// Phrase anagrams: the combinations of words of a list whose characters, taken together, are those of a phrase.
#include "phrases.h"

#include "phrasekeys.h"
#include "phrasesearch.h"

#include <algorithm>
#include <cmath>

namespace quorvella {

std::optional<size_t> withWordNotFitting(const PhraseQuery &query)
{
    const phrase::Letters l = phrase::lettersOf(query.phrase);
    auto have = phrase::counts(l.literals);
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

// The last two words of the phrases that hold prefix_ and then what is left
// in `r`, each word at or after `minRank`: found over keys, then spelled out,
// sorted and handed on.
void PhraseSearch::pairs(const Rest &r, uint32_t minRank)
{
    const size_t minLength = std::max<size_t>(query_.minLength, 1);
    if (r.length < 2 * minLength || !reachable(2, r.length) || !carryOn())
        return;
    std::vector<std::pair<uint32_t, uint32_t>> batch;
    std::vector<uint32_t> lastKeys;
    Rest rest;
    auto spell = [&](uint32_t k, uint32_t k2) {
        const std::vector<uint32_t> &firstWords = keyWords_[k];
        const std::vector<uint32_t> &lastWords = keyWords_[k2];
        const auto a0 = std::lower_bound(firstWords.begin(), firstWords.end(), minRank);
        const auto b0 = std::lower_bound(lastWords.begin(), lastWords.end(), minRank);
        for (auto a = a0; a != firstWords.end(); ++a) {
            for (auto b = k2 == k ? a : b0; b != lastWords.end(); ++b)
                batch.emplace_back(std::min(*a, *b), std::max(*a, *b));
        }
    };
    const Branches keys = branches(r, 2);
    if (!carryOn(keys.size()))
        return;
    const uint64_t without = gone(r);
    for (size_t i = keys.next(0, without); i < keys.size(); i = keys.next(i + 1, without)) {
        const uint32_t k = keys[i];
        if (lastRank_[k] < minRank || !fits(r, keys_[k], keyLength_[k], rest))
            continue;
        if (keys.character >= 0) {
            // The first holds the rarest character left; a pair of two such
            // keys is taken from the earlier one.
            keysOfRest(rest, 0, lastKeys);
            for (uint32_t k2 : lastKeys) {
                if (lastRank_[k2] >= minRank
                    && (k2 >= k || countOf(keys_[k2], static_cast<size_t>(keys.character)) == 0))
                    spell(k, k2);
            }
        } else {
            // The first is the longer (keys come longest first).
            keysOfRest(rest, k, lastKeys);
            for (uint32_t k2 : lastKeys) {
                if (lastRank_[k2] >= minRank)
                    spell(k, k2);
            }
        }
    }
    std::sort(batch.begin(), batch.end());
    const size_t n = prefix_.size();
    prefix_.resize(n + 2);
    for (const auto &[a, b] : batch) {
        prefix_[n] = a;
        prefix_[n + 1] = b;
        if (!hand(prefix_.data(), n + 2))
            break;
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
                           const ScanOptions &options)
    : search_(std::make_unique<PhraseSearch>(file, query, collator, options))
{
}

PhraseFinder::~PhraseFinder() = default;

void PhraseFinder::run(const Take &take, const std::function<bool()> &carryOn) { search_->run(take, carryOn); }

double PhraseFinder::progress() const { return search_->done_; }

} // namespace quorvella
