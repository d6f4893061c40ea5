// Anagram groups: the sets of two or more words of a list made of the same characters.
#include "groups.h"

#include "scanner.h"
#include "text.h"
#include "wordtest.h"

#include <algorithm>

namespace quorvella {

std::u32string anagramKey(std::string_view utf8)
{
    Text key = decode(utf8, Encoding::Utf8);
    std::sort(key.begin(), key.end());
    return key;
}

namespace {

// The key as bytes: the characters sorted by code point, in UTF-8. For a word
// of ASCII, its bytes sorted.
void appendKey(std::string_view word, std::string &out, Text &scratch)
{
    const size_t from = out.size();
    if (std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        out += word;
        std::sort(out.begin() + static_cast<ptrdiff_t>(from), out.end());
        return;
    }
    scratch.clear();
    decodeAppend(word, Encoding::Utf8, scratch);
    std::sort(scratch.begin(), scratch.end());
    for (char32_t c : scratch)
        appendUtf8(c, out);
}

// The words' sets, numbered as their keys first come: each word's set and each set's size.
struct Sets
{
    std::vector<uint32_t> setOf;
    std::vector<uint32_t> sizes;
};

template <typename Word> Sets numberSets(size_t n, Word word)
{
    // The keys sit end to end in one string and are found again through a
    // table of their places.
    std::string keys;
    std::vector<uint64_t> ends;
    ends.reserve(n + 1);
    keys.reserve(n * 12);
    ends.push_back(0);
    Text scratch;
    for (size_t i = 0; i < n; ++i) {
        appendKey(word(i), keys, scratch);
        ends.push_back(keys.size());
    }
    auto key = [&](size_t i) { return std::string_view(keys).substr(ends[i], ends[i + 1] - ends[i]); };
    size_t tableSize = 16;
    while (tableSize < n + n / 2)
        tableSize *= 2;
    // Per slot: more bits of the key's hash above 1 + the first word with the
    // key, or 0; the hash bits spare most looks at other keys.
    std::vector<uint64_t> table(tableSize, 0);
    Sets sets;
    sets.setOf.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const std::string_view k = key(i);
        const uint64_t hash = std::hash<std::string_view>()(k);
        const uint64_t tag = hash & ~uint64_t(UINT32_MAX);
        size_t at = hash & (tableSize - 1);
        for (; table[at] != 0; at = (at + 1) & (tableSize - 1)) {
            if ((table[at] & ~uint64_t(UINT32_MAX)) == tag && key((table[at] & UINT32_MAX) - 1) == k)
                break;
        }
        if (table[at] == 0) {
            table[at] = tag | (i + 1);
            sets.setOf[i] = static_cast<uint32_t>(sets.sizes.size());
            sets.sizes.push_back(0);
        } else {
            sets.setOf[i] = sets.setOf[(table[at] & UINT32_MAX) - 1];
        }
        ++sets.sizes[sets.setOf[i]];
    }
    return sets;
}

} // namespace

AnagramGroups::AnagramGroups(WordListFile &file, const TextCollator &collator, const ScanOptions &options)
{
    YieldThrottle throttle({});
    // Only the words of sets of two or more are sorted: in most lists a few of them.
    WordBuffer members;
    {
        const WordBuffer all = findMatches(file, WordTest::every(), throttle, options);
        const LargeVector<uint32_t> kept = firstOfEachFold(all);
        const Sets first = numberSets(kept.size(), [&](size_t i) { return all[kept[i]]; });
        for (size_t i = 0; i < kept.size(); ++i) {
            if (first.sizes[first.setOf[i]] > 1)
                members.push_back(all[kept[i]]);
        }
    }
    words_ = collator.sortedUnique(std::move(members));
    // Numbered again in the collator's order, the sets come in the order of
    // their first words; a word that was only repeated now stands alone.
    const size_t n = words_.size();
    const Sets numbered = numberSets(n, [&](size_t i) { return words_[i]; });
    const std::vector<uint32_t> &setOf = numbered.setOf;
    const std::vector<uint32_t> &sizes = numbered.sizes;
    // Only sets of two or more are kept: their places, then their members in order.
    std::vector<uint32_t> place(sizes.size(), UINT32_MAX);
    uint32_t total = 0;
    for (size_t s = 0; s < sizes.size(); ++s) {
        if (sizes[s] < 2)
            continue;
        starts_.push_back(total);
        place[s] = total;
        total += sizes[s];
    }
    members_.resize(total);
    for (size_t i = 0; i < n; ++i) {
        if (place[setOf[i]] != UINT32_MAX)
            members_[place[setOf[i]]++] = static_cast<uint32_t>(i);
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
