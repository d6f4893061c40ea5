// The phrase search's index: the candidate words' keys, built once, and the look-ups of what fits and what remains.
#include "phraseindex.h"

#include "blanks.h"

#include <algorithm>
#include <unordered_map>

namespace quorvella {

using phrase::counts;
using phrase::Key;
using phrase::KeyHash;
using phrase::Rest;
using phrase::takeOut;

namespace {

PhraseAlphabet alphabetOf(const Text &phrase)
{
    const LettersAndBlanks l = splitBlanks(phrase);
    return PhraseAlphabet(l.letters, l.blanks);
}

std::vector<Text> decodeAll(const SortedWords &words)
{
    std::vector<Text> decoded(words.size());
    for (size_t i = 0; i < words.size(); ++i)
        decoded[i] = decode(words[i], Encoding::Utf8);
    return decoded;
}

} // namespace

PhraseIndex::PhraseIndex(const SortedWords &words, const PhraseQuery &query)
    : alphabet_(alphabetOf(query.phrase)), start_(restAfterWith(query)),
      minLength_(std::max<size_t>(query.minLength, 1))
{
    const std::vector<Text> decoded = decodeAll(words);
    numberKeys(candidateKeys(decoded, query.without), decoded);
    table_ = PhraseKeyTable(keys_);
    indexCharacters();
    indexLengths(query.maxWords);
}

// What remains of the phrase once the --with words are taken out.
Rest PhraseIndex::restAfterWith(const PhraseQuery &query) const
{
    const LettersAndBlanks l = splitBlanks(query.phrase);
    auto have = counts(l.letters);
    size_t blanks = l.blanks;
    size_t withLength = 0;
    for (const Text &w : query.with) {
        takeOut(have, blanks, w);
        withLength += w.size();
    }
    Rest start;
    for (const auto &[c, n] : have) {
        bool in = true;
        const Key k = alphabet_.keyOf(Text(n, c), in);
        start.key.lo += k.lo;
        start.key.hi += k.hi;
    }
    start.blanks = blanks;
    start.length = query.phrase.size() - std::min(withLength, query.phrase.size());
    return start;
}

// The words that fit in what remains and are not left out, with their keys.
PhraseIndex::WordKeys PhraseIndex::candidateKeys(const std::vector<Text> &decoded, const std::vector<Text> &without)
{
    keyOfWord_.assign(decoded.size(), UINT32_MAX);
    WordKeys wordKeys;
    for (size_t i = 0; i < decoded.size(); ++i) {
        bool in = true;
        const Key k = alphabet_.keyOf(decoded[i], in);
        Rest after;
        if (!in || !alphabet_.fits(start_, k, decoded[i].size(), after)
            || std::find(without.begin(), without.end(), decoded[i]) != without.end())
            continue;
        usable_.push_back(static_cast<uint32_t>(i));
        wordKeys.emplace_back(k, static_cast<uint32_t>(i));
    }
    return wordKeys;
}

// Keys numbered longest first (those of one length as their first words
// come); a key's words in rank order.
void PhraseIndex::numberKeys(const WordKeys &wordKeys, const std::vector<Text> &decoded)
{
    struct First
    {
        Key key;
        uint32_t rank, seen;
    };
    std::vector<First> firstOfKey;
    std::unordered_map<Key, uint32_t, KeyHash> seen;
    for (const auto &[k, rank] : wordKeys) {
        const auto n = static_cast<uint32_t>(firstOfKey.size());
        if (seen.try_emplace(k, n).second)
            firstOfKey.push_back(First{k, rank, n});
    }
    std::stable_sort(firstOfKey.begin(), firstOfKey.end(),
                     [&](const First &a, const First &b) { return decoded[a.rank].size() > decoded[b.rank].size(); });
    std::vector<uint32_t> numberOfSeen(firstOfKey.size());
    for (const First &f : firstOfKey) {
        numberOfSeen[f.seen] = static_cast<uint32_t>(keys_.size());
        keys_.push_back(f.key);
        keyLength_.push_back(static_cast<uint32_t>(decoded[f.rank].size()));
    }
    keyWords_.resize(keys_.size());
    for (const auto &[k, rank] : wordKeys) {
        const uint32_t ki = numberOfSeen[seen.at(k)];
        keyOfWord_[rank] = ki;
        keyWords_[ki].push_back(rank);
    }
}

// Per key, the characters it holds and its last word; per character, the keys holding it.
void PhraseIndex::indexCharacters()
{
    keysWith_.resize(alphabet_.fieldCount());
    fieldsWith_.resize(alphabet_.fieldCount());
    for (size_t k = 0; k < keys_.size(); ++k) {
        lastRank_.push_back(keyWords_[k].back());
        const uint64_t held = alphabet_.fieldsOf(keys_[k]);
        fieldsOf_.push_back(held);
        for (size_t f = 0; f < alphabet_.fieldCount(); ++f) {
            if (held >> f & 1) {
                keysWith_[f].push_back(static_cast<uint32_t>(k));
                fieldsWith_[f].push_back(held);
            }
        }
    }
}

// Where the keys of each length begin, and which totals their lengths make.
void PhraseIndex::indexLengths(size_t maxWords)
{
    byLength_.assign(start_.length + 2, static_cast<uint32_t>(keys_.size()));
    for (size_t len = 0; len < byLength_.size(); ++len) {
        byLength_[len] = static_cast<uint32_t>(
            std::partition_point(keyLength_.begin(), keyLength_.end(), [len](uint32_t kl) { return kl > len; })
            - keyLength_.begin());
    }
    std::vector<uint32_t> lengths(keyLength_.begin(), keyLength_.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    lengths_ = PhraseLengths(lengths, std::min(maxWords, start_.length + 1), start_.length);
}

size_t PhraseIndex::keysOfRest(const Rest &r, size_t fromKey, std::vector<uint32_t> &out) const
{
    out.clear();
    if (r.blanks == 0) {
        const uint32_t k = table_.find(r.key);
        if (k != PhraseKeyTable::kNone && k >= fromKey && keyLength_[k] == r.length)
            out.push_back(k);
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
            if (fits(r, static_cast<uint32_t>(k), after))
                out.push_back(static_cast<uint32_t>(k));
        }
        return 1 + (to > from ? to - from : 0);
    }
    // Keys come longest first, so those of one length stand together.
    const std::vector<uint32_t> &with = keysWith_[static_cast<size_t>(c)];
    const auto from = std::partition_point(with.begin(), with.end(),
                                           [&](uint32_t k) { return keyLength_[k] > r.length || k < fromKey; });
    const auto to = std::partition_point(from, with.end(), [&](uint32_t k) { return keyLength_[k] == r.length; });
    for (auto k = from; k != to; ++k) {
        if (fits(r, *k, after))
            out.push_back(*k);
    }
    return 1 + static_cast<size_t>(to - from);
}

int PhraseIndex::rarest(const Rest &r) const
{
    int best = -1;
    for (size_t f = 0; f < alphabet_.fieldCount(); ++f) {
        if (alphabet_.countOf(r.key, f) > 0
            && (best < 0 || keysWith_[f].size() < keysWith_[static_cast<size_t>(best)].size()))
            best = static_cast<int>(f);
    }
    return best;
}

// Those that hold the rest's rarest character, or those of the longest
// words (one word is at least the rest's length over `words`), whichever
// are fewer.
PhraseBranches PhraseIndex::branches(const Rest &r, size_t words) const
{
    const size_t longest = r.length - (words - 1) * minLength_;
    PhraseBranches longWords;
    longWords.fields = fieldsOf_.data();
    longWords.from = firstAtMost(longest);
    longWords.to = std::max(longWords.from, firstAtMost((r.length + words - 1) / words - 1));
    const int c = rarest(r);
    if (c < 0)
        return longWords;
    const std::vector<uint32_t> &with = keysWith_[static_cast<size_t>(c)];
    PhraseBranches rare;
    rare.list = with.data();
    rare.fields = fieldsWith_[static_cast<size_t>(c)].data();
    rare.character = c;
    rare.from = static_cast<size_t>(
        std::partition_point(with.begin(), with.end(), [&](uint32_t k) { return keyLength_[k] > longest; })
        - with.begin());
    rare.to = with.size();
    // Few long words fit a rest of many characters, while many short words
    // holding its rarest character may: a fitting key costs a look-up.
    return 8 * rare.size() < longWords.size() ? rare : longWords;
}

} // namespace quorvella
