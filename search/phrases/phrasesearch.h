// The phrase search's state: the candidate words' keys and their indexes, what the search has learnt, where it stands.
#pragma once

#include "collation.h"
#include "matches.h"
#include "phrasekeys.h"
#include "phrasequery.h"
#include "scanoptions.h"
#include "wordlist.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvella {

// Phrases are found over keys: every word with the same characters shares
// one. The set-up and the look-ups of what fits are in phraseindex.cpp;
// whether a rest can still be split, in phrasesplits.cpp; the phrases
// themselves, in their order, in phrases.cpp.
class PhraseSearch
{
public:
    using Key = phrase::Key;
    using KeyHash = phrase::KeyHash;
    using Rest = phrase::Rest;
    using Field = phrase::Field;

    PhraseSearch(WordListFile &file, const PhraseQuery &q, const TextCollator &collator, const ScanOptions &options,
                 const std::function<void()> &yield);
    void run(const PhraseTake &take, const std::function<bool()> &carryOn);

    bool fits(const Rest &r, const Key &w, size_t wordLength, Rest &out) const;
    Key held(const Key &k) const
    {
        return Key{(k.lo + belowGuards_.lo) & guards_.lo, (k.hi + belowGuards_.hi) & guards_.hi};
    }
    bool reachable(size_t words, size_t length) const
    {
        return words < reachable_.size() && length / 64 < reachable_[words].size()
            && (reachable_[words][length / 64] >> (length % 64) & 1);
    }
    Key keyOf(const Text &word, bool &inAlphabet) const;
    // The first key index whose length is at most `len`.
    size_t firstAtMost(size_t len) const { return len >= byLength_.size() ? 0 : byLength_[len]; }
    size_t keysOfRest(const Rest &r, size_t fromKey, std::vector<uint32_t> &out) const;
    unsigned countOf(const Key &k, size_t field) const
    {
        const Field &f = fields_[field];
        return static_cast<unsigned>(((f.word == 0 ? k.lo : k.hi) >> f.shift) & ((uint64_t(1) << (f.width - 1)) - 1));
    }
    int rarest(const Rest &r) const;
    // The fields whose characters a key holding one of them cannot take
    // from `r`: those it has none of, when it has no blanks.
    uint64_t gone(const Rest &r) const
    {
        if (r.blanks > 0)
            return 0;
        uint64_t held = 0;
        for (size_t f = 0; f < fields_.size(); ++f)
            held |= uint64_t(countOf(r.key, f) > 0) << f;
        return ~held;
    }
    struct Branches;
    Branches branches(const Rest &r, size_t words) const;
    bool splits(const Rest &r, size_t words, uint32_t minRank);
    bool carryOn(size_t work = 1);
    void oneWord();
    void pairs(const Rest &r, uint32_t minRank);
    void level(size_t words, const Rest &r, uint32_t minRank, const std::vector<uint32_t> &cands);
    bool hand(const uint32_t *ranks, size_t n);

    PhraseQuery query_;
    SortedWords words_;
    std::vector<Field> fields_;
    Key guards_;
    // Per field's guard bit (0..127): the field.
    std::vector<int> fieldAtGuard_ = std::vector<int>(128, -1);
    std::vector<bool> controlField_;
    // The field of the characters beyond the phrase's, or -1 without blanks.
    int othersField_ = -1;
    Rest start_;
    // Keys, longest first; their words' ranks in order.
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
    std::unordered_map<Key, uint32_t, KeyHash> keyIndex_;
    // One bit per value of the keys' hashes, cut to the table's size: most
    // look-ups of what remains find nothing, and this says so at once.
    std::vector<uint64_t> keyBits_;
    size_t keyBitMask_ = 0;
    std::vector<uint32_t> byLength_;
    // Bit n of reachable_[d]: whether d words of the lengths the keys have can make n characters.
    std::vector<std::vector<uint64_t>> reachable_;
    // Per field, all the bits below its guard: a key plus these, kept to the
    // guards, shows which characters the key holds.
    Key belowGuards_;
    // Per usable word (rank): its key, or UINT32_MAX.
    std::vector<uint32_t> keyOfWord_;
    std::vector<uint32_t> usable_;
    // The --with words in the collator's order, each with the number of list words before it.
    std::vector<std::pair<std::string, uint32_t>> with_;

    // What splits() has learnt of remainders, in a table of fixed size: for
    // a remainder and a number of words, the largest first rank known to
    // leave a way to split it, and the smallest known to leave none. A slot
    // taken by another remainder is overwritten.
    struct Known
    {
        Key key;
        uint32_t blanksAndWords = 0; // 0: an empty slot
        uint32_t splitFrom = 0; // 1 + the rank, or 0
        uint32_t noneFrom = UINT32_MAX;
    };
    static constexpr size_t kKnownSlots = size_t(1) << 17;
    std::vector<Known> known_;

    const PhraseTake *take_ = nullptr;
    const std::function<bool()> *carryOn_ = nullptr;
    // Keys looked at so far, and at how many the search next asks whether to go on.
    uint64_t steps_ = 0, nextAsk_ = 0;
    bool stopped_ = false;
    // How much of the search is done, from 0 to 1: the share of the phrases
    // of the most words that the first words tried so far lead to, counted
    // as if every word led to as many; the passes of fewer words are quick.
    double done_ = 0;
    size_t lastPass_ = 0;
    std::vector<uint32_t> prefix_;
    std::vector<std::string_view> out_;
};

// The keys one of which is among the words that split a rest in `words`:
// those that hold its rarest character, or those of the longest words (one
// word is at least the rest's length over `words`), whichever are fewer.
// Keys of words too long to leave room for the others are never among them.
struct PhraseSearch::Branches
{
    const uint32_t *list = nullptr; // none: the keys from..to themselves
    const uint64_t *fields = nullptr;
    size_t from = 0, to = 0;
    int character = -1;
    size_t size() const { return to - from; }
    uint32_t operator[](size_t i) const { return list ? list[from + i] : static_cast<uint32_t>(from + i); }
    // The index of the first key from i on that holds none of `gone`, or size().
    size_t next(size_t i, uint64_t gone) const
    {
        const uint64_t *f = fields + from;
        const size_t n = size();
        // Most keys are passed over, in no order a branch predictor learns:
        // eight at a time, without a branch per key.
        for (; i + 8 <= n; i += 8) {
            unsigned kept = 0;
            for (unsigned b = 0; b < 8; ++b)
                kept |= unsigned((f[i + b] & gone) == 0) << b;
            if (kept != 0)
                return i + static_cast<size_t>(std::countr_zero(kept));
        }
        while (i < n && (f[i] & gone) != 0)
            ++i;
        return i;
    }
};

} // namespace quorvella
