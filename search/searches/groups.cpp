// Anagram groups: the sets of two or more words of a list made of the same characters.
#include "groups.h"

#include "scanner.h"
#include "text.h"
#include "everyword.h"
#include "workers.h"

#include <algorithm>
#include <unordered_map>

namespace quorvella {

namespace {

// The key as bytes: the characters sorted by code point, in UTF-8. For a word
// of ASCII, its bytes sorted.
void keyOf(std::string_view word, std::string &out, Text &scratch)
{
    if (std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        out.assign(word);
        std::sort(out.begin(), out.end());
        return;
    }
    out.clear();
    scratch.clear();
    decodeAppend(word, Encoding::Utf8, scratch);
    std::sort(scratch.begin(), scratch.end());
    for (char32_t c : scratch)
        appendUtf8(c, out);
}

// How many words pass between two questions whether the search goes on.
constexpr size_t kAskEvery = 4096;

uint64_t mixed(uint64_t x)
{
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

// A hash of the word's characters that does not depend on their order: the
// sum of a hash of each. Anagrams share it without sorting anything; words
// that share it are compared by their keys.
class CharacterSum
{
public:
    CharacterSum()
    {
        for (char32_t c = 0; c < 128; ++c)
            ascii_[c] = mixed(c + 1);
    }
    uint64_t operator()(std::string_view word, Text &scratch) const
    {
        uint64_t sum = 0;
        unsigned char high = 0;
        for (char ch : word) {
            const auto c = static_cast<unsigned char>(ch);
            high |= c;
            sum += ascii_[c & 0x7F];
        }
        if (high >= 0x80) {
            scratch.clear();
            decodeAppend(word, Encoding::Utf8, scratch);
            sum = 0;
            for (char32_t c : scratch)
                sum += mixed(uint64_t(c) + 1);
        }
        return mixed(sum);
    }

private:
    uint64_t ascii_[128];
};

// The words' sets, numbered as their hashes first come: each word's set and
// each set's size. Words whose hashes agree are put in one set without a look
// at their characters, so a set may hold words that are not anagrams: rarely,
// and only when their hashes agree in 32 bits and more.
struct Sets
{
    LargeVector<uint32_t> setOf;
    LargeVector<uint32_t> sizes;
};

template <typename Word> Sets numberSets(size_t n, Word word, YieldThrottle &throttle)
{
    size_t tableSize = 16;
    while (tableSize < n + n / 2)
        tableSize *= 2;
    const size_t mask = tableSize - 1;
    // Per slot: the upper half of a hash, and 1 + its set's number; or 0.
    LargeVector<uint64_t> table(tableSize, 0);
    Sets sets;
    sets.setOf.resize(n);
    sets.sizes.reserve(n);
    // The hashes first, on two threads for a long list (the scan's second
    // thread is idle by now); then the slots, each fetched a few words ahead
    // so that the fetches from memory overlap.
    LargeVector<uint64_t> hashes(n);
    auto hashRange = [&](size_t from, size_t to) {
        const CharacterSum hashOf;
        Text scratch;
        for (size_t i = from; i < to; ++i)
            hashes[i] = hashOf(word(i), scratch);
    };
    // Asked on this thread alone: the other's half is waited for, whatever happens here.
    auto hashRangeAsking = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; i += kAskEvery) {
            hashRange(i, std::min(to, i + kAskEvery));
            throttle.tick();
        }
    };
    const size_t half = n >= (size_t(1) << 15) ? n / 2 : n;
    std::future<void> other;
    if (half < n)
        other = runAside([&] { hashRange(half, n); });
    // The other half writes into this frame's arrays: it is waited for
    // however this half ends, a reader that left included.
    struct WaitFor
    {
        std::future<void> &f;
        ~WaitFor()
        {
            if (f.valid())
                f.wait();
        }
    } waitForOther{other};
    hashRangeAsking(0, half);
    if (other.valid())
        other.get();
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            __builtin_prefetch(&table[hashes[i + kAhead] & mask]);
        const uint64_t tag = hashes[i] & ~uint64_t(UINT32_MAX);
        size_t at = hashes[i] & mask;
        while (table[at] != 0 && (table[at] & ~uint64_t(UINT32_MAX)) != tag)
            at = (at + 1) & mask;
        if (table[at] == 0) {
            table[at] = tag | (sets.sizes.size() + 1);
            sets.sizes.push_back(0);
        }
        const auto set = static_cast<uint32_t>((table[at] & UINT32_MAX) - 1);
        sets.setOf[i] = set;
        ++sets.sizes[set];
        if (i % kAskEvery == 0)
            throttle.tick();
    }
    return sets;
}

} // namespace

AnagramGroups::AnagramGroups(WordListFile &file, const TextCollator &collator, const ScanOptions &options,
                             const std::function<void()> &yield)
{
    YieldThrottle throttle(yield);
    // Only the words of sets of two or more are sorted: in most lists a few of
    // them. Each keeps its set's number through the sort.
    WordBuffer members;
    std::vector<uint32_t> memberSet;
    {
        const WordBuffer all = findMatches(file, everyWord(), throttle, options);
        throttle.check();
        const LargeVector<uint32_t> kept = firstOfEachFold(all);
        throttle.check();
        const Sets first = numberSets(kept.size(), [&](size_t i) { return all[kept[i]]; }, throttle);
        // The sets of two or more, numbered again from 0, each with its
        // first word's key; a word whose key differs from its set's (the
        // hashes agreed by chance) goes to the set of its own key.
        std::vector<uint32_t> renumbered(first.sizes.size(), UINT32_MAX);
        std::vector<std::string> setKeys;
        std::unordered_map<std::string, uint32_t> apart;
        std::string key;
        Text scratch;
        for (size_t i = 0; i < kept.size(); ++i) {
            if (i % kAskEvery == 0)
                throttle.tick();
            const uint32_t s = first.setOf[i];
            if (first.sizes[s] < 2)
                continue;
            const std::string_view word = all[kept[i]];
            keyOf(word, key, scratch);
            if (renumbered[s] == UINT32_MAX) {
                renumbered[s] = static_cast<uint32_t>(setKeys.size());
                setKeys.push_back(key);
            }
            uint32_t set = renumbered[s];
            if (setKeys[set] != key) {
                const auto [it, added] = apart.try_emplace(key, static_cast<uint32_t>(setKeys.size()));
                if (added)
                    setKeys.push_back(key);
                set = it->second;
            }
            members.push_back(word);
            memberSet.push_back(set);
        }
    }
    const size_t sets = memberSet.empty() ? 0 : *std::max_element(memberSet.begin(), memberSet.end()) + 1;
    throttle.check();
    words_ = collator.sortedUnique(std::move(members), yield);
    // The sort leaves out exact repeats, so the sets are counted again: a word
    // that was only repeated now stands alone. Numbered in the collator's
    // order, the sets come in the order of their first words.
    const size_t n = words_.size();
    std::vector<uint32_t> sizes(sets, 0);
    for (size_t i = 0; i < n; ++i)
        ++sizes[memberSet[words_.place(i)]];
    // Only sets of two or more are kept: their places, then their members in order.
    std::vector<uint32_t> place(sets, UINT32_MAX);
    uint32_t total = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t s = memberSet[words_.place(i)];
        if (sizes[s] < 2 || place[s] != UINT32_MAX)
            continue;
        starts_.push_back(total);
        place[s] = total;
        total += sizes[s];
    }
    members_.resize(total);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t s = memberSet[words_.place(i)];
        if (place[s] != UINT32_MAX)
            members_[place[s]++] = static_cast<uint32_t>(i);
    }
}

std::vector<std::string_view> AnagramGroups::group(size_t i) const
{
    const size_t from = starts_[i], to = i + 1 < starts_.size() ? starts_[i + 1] : members_.size();
    std::vector<std::string_view> out;
    out.reserve(to - from);
    for (size_t k = from; k < to; ++k)
        out.push_back(words_[members_[k]]);
    return out;
}

} // namespace quorvella
