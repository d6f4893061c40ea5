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
    void run(const Take &take);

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
    std::unordered_map<Key, uint32_t, KeyHash> keyIndex_;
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

    const Take *take_ = nullptr;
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

// The last two words of the phrases that hold prefix_ and then what is left
// in `r`, each word at or after `minRank`: found over keys, then spelled out,
// sorted and handed on.
void PhraseFinder::Search::pairs(const Rest &r, uint32_t minRank)
{
    const size_t minLength = std::max<size_t>(query_.minLength, 1);
    if (r.length < 2 * minLength || !reachable(2, r.length))
        return;
    std::vector<std::pair<uint32_t, uint32_t>> batch;
    std::vector<uint32_t> lastKeys;
    Rest rest;
    // The first of the two is the longer (keys come longest first).
    const size_t from = firstAtMost(r.length - minLength), to = firstAtMost((r.length + 1) / 2 - 1);
    for (size_t k = from; k < to; ++k) {
        const std::vector<uint32_t> &firstWords = keyWords_[k];
        if (firstWords.back() < minRank || !fits(r, keys_[k], keyLength_[k], rest))
            continue;
        keysOfRest(rest, k, lastKeys);
        for (uint32_t k2 : lastKeys) {
            const std::vector<uint32_t> &lastWords = keyWords_[k2];
            if (lastWords.back() < minRank)
                continue;
            const auto a0 = std::lower_bound(firstWords.begin(), firstWords.end(), minRank);
            const auto b0 = std::lower_bound(lastWords.begin(), lastWords.end(), minRank);
            for (auto a = a0; a != firstWords.end(); ++a) {
                for (auto b = k2 == k ? a : b0; b != lastWords.end(); ++b)
                    batch.emplace_back(std::min(*a, *b), std::max(*a, *b));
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
    for (size_t i = 0; i < cands.size() && !stopped_; ++i) {
        const uint32_t rank = cands[i];
        const uint32_t k = keyOfWord_[rank];
        if (keyLength_[k] > longest || !reachable(words - 1, r.length - keyLength_[k])
            || !fits(r, keys_[k], keyLength_[k], rest))
            continue;
        next.clear();
        if (words > 3) {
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

void PhraseFinder::Search::run(const Take &take)
{
    take_ = &take;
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

void PhraseFinder::run(const Take &take) { search_->run(take); }

} // namespace quorvella
