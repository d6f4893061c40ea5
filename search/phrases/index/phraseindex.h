// The phrase search's index: the candidate words' keys, built once, and the look-ups of what fits and what remains.
#pragma once

#include "matches.h"
#include "phrasealphabet.h"
#include "phrasebranches.h"
#include "phrasekeys.h"
#include "phrasekeytable.h"
#include "phraselengths.h"
#include "phrasequery.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quorvella {

// Phrases are found over keys: every word with the same characters shares
// one. Keys are numbered longest first; a key's words are their ranks in the
// list, in order.
class PhraseIndex
{
public:
    using Key = phrase::Key;
    using Rest = phrase::Rest;

    // `words`: the list's words within the phrase's characters, in the
    // collator's order. Throws SearchError when the phrase has too many
    // different characters for the keys.
    PhraseIndex(const SortedWords &words, const PhraseQuery &query);

    const PhraseAlphabet &alphabet() const { return alphabet_; }
    // The phrase less the --with words.
    const Rest &start() const { return start_; }
    // The words usable in a phrase, ranks in order.
    const std::vector<uint32_t> &usable() const { return usable_; }
    uint32_t keyOfWord(uint32_t rank) const { return keyOfWord_[rank]; }
    const Key &key(uint32_t k) const { return keys_[k]; }
    uint32_t keyLength(uint32_t k) const { return keyLength_[k]; }
    const std::vector<uint32_t> &wordsOf(uint32_t k) const { return keyWords_[k]; }
    uint32_t lastRank(uint32_t k) const { return lastRank_[k]; }

    // Whether key `k` fits in `r`, leaving `out`.
    bool fits(const Rest &r, uint32_t k, Rest &out) const { return alphabet_.fits(r, keys_[k], keyLength_[k], out); }
    bool reachable(size_t words, size_t length) const { return lengths_.reachable(words, length); }
    // The keys from `fromKey` on that use up exactly what is left; returns
    // how many keys were looked at, the work it took.
    size_t keysOfRest(const Rest &r, size_t fromKey, std::vector<uint32_t> &out) const;
    // The character of what is left that the fewest keys hold; -1 when only
    // blanks are left. One of the words that take up the rest holds it.
    int rarest(const Rest &r) const;
    // The keys to branch on for splitting `r` into `words` words: keys of
    // words too long to leave room for the others are never among them.
    PhraseBranches branches(const Rest &r, size_t words) const;

private:
    using WordKeys = std::vector<std::pair<Key, uint32_t>>;

    Rest restAfterWith(const PhraseQuery &query) const;
    WordKeys candidateKeys(const std::vector<Text> &decoded, const std::vector<Text> &without);
    void numberKeys(const WordKeys &wordKeys, const std::vector<Text> &decoded);
    void indexCharacters();
    void indexLengths(size_t maxWords);
    // The first key index whose length is at most `len`.
    size_t firstAtMost(size_t len) const { return len >= byLength_.size() ? 0 : byLength_[len]; }

    PhraseAlphabet alphabet_;
    Rest start_;
    size_t minLength_;
    std::vector<Key> keys_;
    std::vector<uint32_t> keyLength_;
    std::vector<std::vector<uint32_t>> keyWords_;
    // Per key: the last rank of its words.
    std::vector<uint32_t> lastRank_;
    // Per field: the keys that hold its character, in order, and which
    // characters each of them holds (a bit per field), side by side so that
    // the keys holding a character gone from the rest are passed over fast.
    std::vector<std::vector<uint32_t>> keysWith_;
    std::vector<std::vector<uint64_t>> fieldsWith_;
    std::vector<uint64_t> fieldsOf_;
    PhraseKeyTable table_;
    // Per length: the first key no longer than it.
    std::vector<uint32_t> byLength_;
    PhraseLengths lengths_;
    // Per word (rank): its key, or UINT32_MAX when it is no candidate.
    std::vector<uint32_t> keyOfWord_;
    std::vector<uint32_t> usable_;
};

} // namespace quorvella
