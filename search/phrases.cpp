// Phrase anagrams: the combinations of words of a list whose characters, taken together, are those of a phrase.
#include "phrases.h"

#include "match.h"
#include "scanner.h"
#include "wordtest.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

namespace quorvella {

namespace {

// A count of each character of the phrase's alphabet, each in a field of its
// own with a guard bit above it; no field straddles the two integers.
struct Key
{
    uint64_t lo = 0, hi = 0;
    bool operator==(const Key &) const = default;
};

struct KeyHash
{
    size_t operator()(const Key &k) const
    {
        uint64_t h = k.lo * 0x9E3779B97F4A7C15u ^ (k.hi + 0x632BE59BD9B4E019u) * 0xC2B2AE3D27D4EB4Fu;
        h ^= h >> 31;
        return static_cast<size_t>(h * 0xBF58476D1CE4E5B9u);
    }
};

// What is left of the phrase: the characters' counts, the blanks not yet
// used, and the length.
struct Rest
{
    Key key;
    size_t blanks = 0;
    size_t length = 0;
};

struct Field
{
    char32_t c;
    unsigned word; // 0: lo, 1: hi
    unsigned shift;
    unsigned width; // with the guard bit
};

// The phrase's characters, the blanks' count, and what --with takes out.
struct Letters
{
    Text literals;
    size_t blanks = 0;
};

Letters lettersOf(const Text &phrase)
{
    Letters l;
    for (char32_t c : phrase) {
        if (c == U'?')
            ++l.blanks;
        else
            l.literals += c;
    }
    return l;
}

// Takes `word` out of a multiset of characters and blanks; false when it does not fit.
bool takeOut(std::vector<std::pair<char32_t, size_t>> &have, size_t &blanks, const Text &word)
{
    for (char32_t c : word) {
        auto it = std::find_if(have.begin(), have.end(), [c](const auto &p) { return p.first == c; });
        if (it != have.end() && it->second > 0) {
            --it->second;
            continue;
        }
        // A blank never stands for a control character.
        if (c < 32 || blanks == 0)
            return false;
        --blanks;
    }
    return true;
}

std::vector<std::pair<char32_t, size_t>> counts(const Text &t)
{
    std::vector<std::pair<char32_t, size_t>> out;
    for (char32_t c : t) {
        auto it = std::find_if(out.begin(), out.end(), [c](const auto &p) { return p.first == c; });
        if (it == out.end())
            out.emplace_back(c, 1);
        else
            ++it->second;
    }
    return out;
}

} // namespace

std::optional<size_t> withWordNotFitting(const PhraseQuery &query)
{
    const Letters l = lettersOf(query.phrase);
    auto have = counts(l.literals);
    size_t blanks = l.blanks;
    for (size_t i = 0; i < query.with.size(); ++i) {
        if (!takeOut(have, blanks, query.with[i]))
            return i;
    }
    return std::nullopt;
}

struct PhraseFinder::Search
{
    Search(WordListFile &file, const PhraseQuery &q, const TextCollator &collator, const ScanOptions &options);
    void run(const Take &take, const std::function<bool()> &carryOn);

    bool fits(const Rest &r, const Key &w, size_t wordLength, Rest &out) const;
    Key held(const Key &k) const
    {
        return Key{(k.lo + belowGuards_.lo) & guards_.lo, (k.hi + belowGuards_.hi) & guards_.hi};
    }
    bool reachable(size_t words, size_t length) const
    {
        return words < reachable_.size() && length < reachable_[words].size() && reachable_[words][length];
    }
    Key keyOf(const Text &word, bool &inAlphabet) const;
    // The first key index whose length is at most `len`.
    size_t firstAtMost(size_t len) const { return len >= byLength_.size() ? 0 : byLength_[len]; }
    void keysOfRest(const Rest &r, size_t fromKey, std::vector<uint32_t> &out) const;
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
    // reachable_[d][n]: whether d words of the lengths the keys have can make n characters.
    std::vector<std::vector<bool>> reachable_;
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
        uint32_t splitFrom = 0;      // 1 + the rank, or 0
        uint32_t noneFrom = UINT32_MAX;
    };
    static constexpr size_t kKnownSlots = size_t(1) << 17;
    std::vector<Known> known_;

    const Take *take_ = nullptr;
    const std::function<bool()> *carryOn_ = nullptr;
    // Keys looked at so far, and at how many the search next asks whether to go on.
    uint64_t steps_ = 0, nextAsk_ = 0;
    bool stopped_ = false;
    std::vector<uint32_t> prefix_;
    std::vector<std::string_view> out_;
};

PhraseFinder::Search::Search(WordListFile &file, const PhraseQuery &q, const TextCollator &collator,
                             const ScanOptions &options)
    : query_(q)
{
    const Letters l = lettersOf(q.phrase);
    YieldThrottle throttle({});
    words_ = collator.sortedUnique(
        findMatches(file, WordTest::within(l.literals, l.blanks, q.minLength), throttle, options));

    // The alphabet: the phrase's characters, then, with blanks, every other
    // character of the words found.
    std::vector<std::pair<char32_t, size_t>> cap = counts(l.literals);
    std::vector<Text> decoded(words_.size());
    for (size_t i = 0; i < words_.size(); ++i)
        decoded[i] = decode(words_[i], Encoding::Utf8);
    if (l.blanks > 0) {
        for (const Text &w : decoded) {
            for (char32_t c : w) {
                if (std::none_of(cap.begin(), cap.end(), [c](const auto &p) { return p.first == c; }))
                    cap.emplace_back(c, 0);
            }
        }
    }
    unsigned word = 0, used = 0;
    for (const auto &[c, n] : cap) {
        const auto width = static_cast<unsigned>(std::bit_width(n + l.blanks)) + 1;
        if (used + width > 64) {
            ++word;
            used = 0;
        }
        if (word > 1)
            throw SearchError(QStringLiteral("The phrase has too many different characters"));
        const Field f{c, word, used, width};
        const uint64_t guard = uint64_t(1) << (used + width - 1);
        (word == 0 ? guards_.lo : guards_.hi) |= guard;
        (word == 0 ? belowGuards_.lo : belowGuards_.hi) |= guard - (uint64_t(1) << used);
        fieldAtGuard_[word * 64 + used + width - 1] = static_cast<int>(fields_.size());
        fields_.push_back(f);
        controlField_.push_back(c < 32);
        used += width;
    }

    // What remains once the --with words are taken out.
    auto have = counts(l.literals);
    size_t blanks = l.blanks;
    size_t withLength = 0;
    for (const Text &w : q.with) {
        takeOut(have, blanks, w);
        withLength += w.size();
    }
    for (const auto &[c, n] : have) {
        bool in = true;
        const Key k = keyOf(Text(n, c), in);
        start_.key.lo += k.lo;
        start_.key.hi += k.hi;
    }
    start_.blanks = blanks;
    start_.length = q.phrase.size() - std::min(withLength, q.phrase.size());

    keyOfWord_.assign(words_.size(), UINT32_MAX);
    std::vector<std::pair<Key, uint32_t>> wordKeys;
    for (size_t i = 0; i < words_.size(); ++i) {
        bool in = true;
        const Key k = keyOf(decoded[i], in);
        Rest after;
        if (!in || !fits(start_, k, decoded[i].size(), after))
            continue;
        usable_.push_back(static_cast<uint32_t>(i));
        wordKeys.emplace_back(k, static_cast<uint32_t>(i));
    }
    // Keys numbered longest first; a key's words in rank order.
    std::vector<std::pair<Key, uint32_t>> firstOfKey;
    std::unordered_map<Key, uint32_t, KeyHash> seen;
    for (const auto &[k, rank] : wordKeys) {
        if (seen.try_emplace(k, static_cast<uint32_t>(firstOfKey.size())).second)
            firstOfKey.emplace_back(k, rank);
    }
    std::stable_sort(firstOfKey.begin(), firstOfKey.end(), [&](const auto &a, const auto &b) {
        return decoded[a.second].size() > decoded[b.second].size();
    });
    for (const auto &[k, rank] : firstOfKey) {
        keyIndex_.emplace(k, static_cast<uint32_t>(keys_.size()));
        keys_.push_back(k);
        keyLength_.push_back(static_cast<uint32_t>(decoded[rank].size()));
        keyWords_.emplace_back();
    }
    for (const auto &[k, rank] : wordKeys) {
        const uint32_t ki = keyIndex_.at(k);
        keyOfWord_[rank] = ki;
        keyWords_[ki].push_back(rank);
    }
    size_t bits = 1024;
    while (bits < 16 * keys_.size())
        bits *= 2;
    keyBits_.assign(bits / 64, 0);
    keyBitMask_ = bits - 1;
    for (const Key &k : keys_) {
        const size_t h = KeyHash()(k) >> 7 & keyBitMask_;
        keyBits_[h / 64] |= uint64_t(1) << (h % 64);
    }
    keysWith_.resize(fields_.size());
    fieldsWith_.resize(fields_.size());
    for (size_t k = 0; k < keys_.size(); ++k) {
        lastRank_.push_back(keyWords_[k].back());
        uint64_t held = 0;
        for (size_t f = 0; f < fields_.size(); ++f)
            held |= uint64_t(countOf(keys_[k], f) > 0) << f;
        fieldsOf_.push_back(held);
        for (size_t f = 0; f < fields_.size(); ++f) {
            if (held >> f & 1) {
                keysWith_[f].push_back(static_cast<uint32_t>(k));
                fieldsWith_[f].push_back(held);
            }
        }
    }
    byLength_.assign(start_.length + 2, static_cast<uint32_t>(keys_.size()));
    for (size_t len = 0; len < byLength_.size(); ++len) {
        byLength_[len] = static_cast<uint32_t>(
            std::partition_point(keyLength_.begin(), keyLength_.end(), [len](uint32_t kl) { return kl > len; })
            - keyLength_.begin());
    }

    // Which totals the key lengths can make, word count by word count: a
    // search that cannot end on the phrase's length is never begun.
    const size_t maxWords = std::min(q.maxWords, start_.length + 1);
    reachable_.assign(maxWords + 1, std::vector<bool>(start_.length + 1, false));
    reachable_[0][0] = true;
    std::vector<uint32_t> lengths(keyLength_.begin(), keyLength_.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    for (size_t d = 1; d <= maxWords; ++d) {
        for (size_t n = 0; n <= start_.length; ++n) {
            for (uint32_t len : lengths) {
                if (len <= n && reachable_[d - 1][n - len]) {
                    reachable_[d][n] = true;
                    break;
                }
            }
        }
    }

    // Each --with word goes before the list words that come after it.
    for (const Text &w : q.with) {
        std::string utf8;
        for (char32_t c : w)
            appendUtf8(c, utf8);
        const QString text = wordText(utf8);
        size_t lo = 0, hi = words_.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (collator.lessThan(wordText(words_[mid]), text))
                lo = mid + 1;
            else
                hi = mid;
        }
        with_.emplace_back(std::move(utf8), static_cast<uint32_t>(lo));
    }
    std::stable_sort(with_.begin(), with_.end(), [&](const auto &a, const auto &b) {
        return collator.lessThan(wordText(a.first), wordText(b.first));
    });
}

Key PhraseFinder::Search::keyOf(const Text &word, bool &inAlphabet) const
{
    Key k;
    for (char32_t c : word) {
        auto it = std::find_if(fields_.begin(), fields_.end(), [c](const Field &f) { return f.c == c; });
        if (it == fields_.end()) {
            inAlphabet = false;
            return k;
        }
        (it->word == 0 ? k.lo : k.hi) += uint64_t(1) << it->shift;
    }
    return k;
}

bool PhraseFinder::Search::fits(const Rest &r, const Key &w, size_t wordLength, Rest &out) const
{
    if (wordLength > r.length)
        return false;
    uint64_t t[2] = {(r.key.lo | guards_.lo) - w.lo, (r.key.hi | guards_.hi) - w.hi};
    const uint64_t g[2] = {guards_.lo, guards_.hi};
    size_t deficit = 0;
    for (unsigned i = 0; i < 2; ++i) {
        uint64_t under = ~t[i] & g[i];
        if (under == 0)
            continue;
        // Characters the rest lacks: blanks stand for them, if there are enough.
        if (r.blanks == 0)
            return false;
        for (; under; under &= under - 1) {
            const unsigned top = static_cast<unsigned>(std::countr_zero(under));
            const int f = fieldAtGuard_[i * 64 + top];
            if (controlField_[static_cast<size_t>(f)])
                return false;
            const Field &field = fields_[static_cast<size_t>(f)];
            const uint64_t mask = ((uint64_t(1) << (field.width - 1)) - 1) << field.shift;
            deficit += (uint64_t(1) << (field.width - 1)) - ((t[i] & mask) >> field.shift);
            t[i] &= ~mask;
        }
        if (deficit > r.blanks)
            return false;
    }
    out.key = Key{t[0] & ~g[0], t[1] & ~g[1]};
    out.blanks = r.blanks - deficit;
    out.length = r.length - wordLength;
    return true;
}

// The keys from `fromKey` on that use up exactly what is left.
void PhraseFinder::Search::keysOfRest(const Rest &r, size_t fromKey, std::vector<uint32_t> &out) const
{
    out.clear();
    if (r.blanks == 0) {
        const size_t h = KeyHash()(r.key) >> 7 & keyBitMask_;
        if (!(keyBits_[h / 64] >> (h % 64) & 1))
            return;
        const auto it = keyIndex_.find(r.key);
        if (it != keyIndex_.end() && it->second >= fromKey && keyLength_[it->second] == r.length)
            out.push_back(it->second);
        return;
    }
    Rest after;
    for (size_t k = std::max(fromKey, firstAtMost(r.length)); k < firstAtMost(r.length - 1) && k < keys_.size(); ++k) {
        if (fits(r, keys_[k], keyLength_[k], after))
            out.push_back(static_cast<uint32_t>(k));
    }
}

bool PhraseFinder::Search::hand(const uint32_t *ranks, size_t n)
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

void PhraseFinder::Search::oneWord()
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

// The character of what is left that the fewest keys hold; -1 when only
// blanks are left. One of the words that take up the rest holds it.
int PhraseFinder::Search::rarest(const Rest &r) const
{
    int best = -1;
    for (size_t f = 0; f < fields_.size(); ++f) {
        if (countOf(r.key, f) > 0 && (best < 0 || keysWith_[f].size() < keysWith_[static_cast<size_t>(best)].size()))
            best = static_cast<int>(f);
    }
    return best;
}

// The keys one of which is among the words that split a rest in `words`:
// those that hold its rarest character, or those of the longest words (one
// word is at least the rest's length over `words`), whichever are fewer.
// Keys of words too long to leave room for the others are never among them.
struct PhraseFinder::Search::Branches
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

PhraseFinder::Search::Branches PhraseFinder::Search::branches(const Rest &r, size_t words) const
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
    rare.from = static_cast<size_t>(std::partition_point(with.begin(), with.end(), [&](uint32_t k) {
                                        return keyLength_[k] > longest;
                                    }) - with.begin());
    rare.to = with.size();
    // Few long words fit a rest of many characters, while many short words
    // holding its rarest character may: a fitting key costs a look-up.
    return 8 * rare.size() < longWords.size() ? rare : longWords;
}

// Asks now and then whether to go on, however long no phrase is found.
bool PhraseFinder::Search::carryOn(size_t work)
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
bool PhraseFinder::Search::splits(const Rest &r, size_t words, uint32_t minRank)
{
    const size_t minLength = std::max<size_t>(query_.minLength, 1);
    if (r.length < words * minLength || !reachable(words, r.length) || !carryOn())
        return false;
    std::vector<uint32_t> lastKeys;
    if (words == 1) {
        keysOfRest(r, 0, lastKeys);
        return std::any_of(lastKeys.begin(), lastKeys.end(), [&](uint32_t k) { return lastRank_[k] >= minRank; });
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
            keysOfRest(rest, 0, lastKeys);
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

// The last two words of the phrases that hold prefix_ and then what is left
// in `r`, each word at or after `minRank`: found over keys, then spelled out,
// sorted and handed on.
void PhraseFinder::Search::pairs(const Rest &r, uint32_t minRank)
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
void PhraseFinder::Search::level(size_t words, const Rest &r, uint32_t minRank, const std::vector<uint32_t> &cands)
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

void PhraseFinder::Search::run(const Take &take, const std::function<bool()> &carryOn)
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
    : search_(std::make_unique<Search>(file, query, collator, options))
{
}

PhraseFinder::~PhraseFinder() = default;

void PhraseFinder::run(const Take &take, const std::function<bool()> &carryOn) { search_->run(take, carryOn); }

} // namespace quorvella
