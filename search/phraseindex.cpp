// The phrase search's index: set up from the words within the phrase's letters, and the look-ups of what fits and what
// remains.
#include "phrasesearch.h"

#include "blanks.h"
#include "scanner.h"
#include "wordtest.h"

#include <algorithm>
#include <array>

namespace quorvella {

using phrase::counts;
using phrase::Field;
using phrase::Key;
using phrase::KeyHash;
using phrase::Rest;
using phrase::takeOut;

PhraseSearch::PhraseSearch(WordListFile &file, const PhraseQuery &q, const TextCollator &collator,
                           const ScanOptions &options, const std::function<void()> &yield)
    : query_(q)
{
    // Each word is a level of the search, on the stack: the depth is bounded.
    if (q.maxWords > PhraseQuery::kMostWords)
        throw SearchError(QStringLiteral("A phrase can have at most %1 words").arg(PhraseQuery::kMostWords));
    const LettersAndBlanks l = splitBlanks(q.phrase);
    YieldThrottle throttle(yield);
    words_ = collator.sortedUnique(
        findMatches(file, WordTest::within(l.letters, l.blanks, q.minLength), throttle, options), yield);

    // The alphabet: the phrase's characters, each in a field wide enough for
    // its count, then, with blanks, the field of the characters beyond them.
    std::vector<Text> decoded(words_.size());
    for (size_t i = 0; i < words_.size(); ++i)
        decoded[i] = decode(words_[i], Encoding::Utf8);
    std::vector<Field> wanted;
    for (const auto &[c, n] : counts(l.letters))
        wanted.push_back(Field{c, 0, 0, 0, n});
    if (l.blanks > 0)
        wanted.push_back(Field{U'?', 0, 0, 0, l.blanks, true});
    unsigned word = 0, used = 0;
    for (Field f : wanted) {
        f.width = static_cast<unsigned>(std::bit_width(f.cap)) + 1;
        if (used + f.width > 64) {
            ++word;
            used = 0;
        }
        if (word > 1)
            throw SearchError(QStringLiteral("The phrase has too many different characters"));
        f.word = word;
        f.shift = used;
        const uint64_t guard = uint64_t(1) << (used + f.width - 1);
        (word == 0 ? guards_.lo : guards_.hi) |= guard;
        (word == 0 ? belowGuards_.lo : belowGuards_.hi) |= guard - (uint64_t(1) << used);
        fieldAtGuard_[word * 64 + used + f.width - 1] = static_cast<int>(fields_.size());
        if (f.others)
            othersField_ = static_cast<int>(fields_.size());
        fields_.push_back(f);
        controlField_.push_back(!f.others && f.c < 32);
        used += f.width;
    }

    // What remains once the --with words are taken out.
    auto have = counts(l.letters);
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
        if (!in || !fits(start_, k, decoded[i].size(), after)
            || std::find(q.without.begin(), q.without.end(), decoded[i]) != q.without.end())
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
    std::stable_sort(firstOfKey.begin(), firstOfKey.end(),
                     [&](const auto &a, const auto &b) { return decoded[a.second].size() > decoded[b.second].size(); });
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
    // search that cannot end on the phrase's length is never begun. A row is
    // the row above shifted by each length, a machine word at a time.
    const size_t maxWords = std::min(q.maxWords, start_.length + 1);
    const size_t rowWords = start_.length / 64 + 1;
    reachable_.assign(maxWords + 1, std::vector<uint64_t>(rowWords, 0));
    reachable_[0][0] = 1;
    std::vector<uint32_t> lengths(keyLength_.begin(), keyLength_.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    for (size_t d = 1; d <= maxWords; ++d) {
        const std::vector<uint64_t> &above = reachable_[d - 1];
        std::vector<uint64_t> &row = reachable_[d];
        for (uint32_t len : lengths) {
            const size_t skip = len / 64, bits = len % 64;
            for (size_t i = rowWords; i-- > skip;) {
                uint64_t v = above[i - skip] << bits;
                if (bits > 0 && i - skip > 0)
                    v |= above[i - skip - 1] >> (64 - bits);
                row[i] |= v;
            }
        }
        // Bits past the phrase's length stay clear.
        row[rowWords - 1] &= ~uint64_t(0) >> (63 - start_.length % 64);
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

Key PhraseSearch::keyOf(const Text &word, bool &inAlphabet) const
{
    Key k;
    std::array<size_t, 64> seen{};
    size_t others = 0;
    for (char32_t c : word) {
        auto it = std::find_if(fields_.begin(), fields_.end(), [c](const Field &f) { return !f.others && f.c == c; });
        const auto f = static_cast<size_t>(it - fields_.begin());
        if (it != fields_.end() && seen[f] < it->cap) {
            ++seen[f];
            (it->word == 0 ? k.lo : k.hi) += uint64_t(1) << it->shift;
            continue;
        }
        // Beyond the phrase's characters: only a blank stands for it, and a
        // blank never stands for a control character.
        if (othersField_ < 0 || c < 32) {
            inAlphabet = false;
            return k;
        }
        ++others;
    }
    if (others > 0) {
        const Field &f = fields_[static_cast<size_t>(othersField_)];
        if (others > f.cap) {
            inAlphabet = false;
            return k;
        }
        (f.word == 0 ? k.lo : k.hi) += uint64_t(others) << f.shift;
    }
    return k;
}

bool PhraseSearch::fits(const Rest &r, const Key &w, size_t wordLength, Rest &out) const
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

// The keys from `fromKey` on that use up exactly what is left; returns how
// many keys were looked at, the work it took.
size_t PhraseSearch::keysOfRest(const Rest &r, size_t fromKey, std::vector<uint32_t> &out) const
{
    out.clear();
    if (r.blanks == 0) {
        const size_t h = KeyHash()(r.key) >> 7 & keyBitMask_;
        if (!(keyBits_[h / 64] >> (h % 64) & 1))
            return 1;
        const auto it = keyIndex_.find(r.key);
        if (it != keyIndex_.end() && it->second >= fromKey && keyLength_[it->second] == r.length)
            out.push_back(it->second);
        return 1;
    }
    // With blanks, the keys of the rest's length are tried: those that hold
    // its rarest character, as a key that uses up the rest holds them all;
    // every one when only blanks are left.
    Rest after;
    const int c = rarest(r);
    if (c < 0) {
        const size_t from = std::max(fromKey, firstAtMost(r.length));
        const size_t to = std::min(firstAtMost(r.length - 1), keys_.size());
        for (size_t k = from; k < to; ++k) {
            if (fits(r, keys_[k], keyLength_[k], after))
                out.push_back(static_cast<uint32_t>(k));
        }
        return 1 + (to > from ? to - from : 0);
    }
    // Keys come longest first, so those of one length stand together.
    const std::vector<uint32_t> &with = keysWith_[static_cast<size_t>(c)];
    const auto from = std::partition_point(with.begin(), with.end(), [&](uint32_t k) {
        return keyLength_[k] > r.length || k < fromKey;
    });
    const auto to = std::partition_point(from, with.end(), [&](uint32_t k) { return keyLength_[k] == r.length; });
    for (auto k = from; k != to; ++k) {
        if (fits(r, keys_[*k], keyLength_[*k], after))
            out.push_back(*k);
    }
    return 1 + static_cast<size_t>(to - from);
}

} // namespace quorvella
