// Anagram groups: the sets of two or more words of a list made of the same characters.
#include "groups.h"

#include "scanner.h"
#include "text.h"
#include "wordtest.h"

#include <algorithm>
#include <unordered_map>

namespace quorvella {

std::u32string anagramKey(std::string_view utf8)
{
    Text key = decode(utf8, Encoding::Utf8);
    std::sort(key.begin(), key.end());
    return key;
}

AnagramGroups::AnagramGroups(WordListFile &file, const TextCollator &collator, const ScanOptions &options)
{
    YieldThrottle throttle({});
    words_ = collator.sortedUnique(findMatches(file, WordTest::every(), throttle, options));
    // Sets are numbered as their first words come in the collator's order,
    // which is then the order of the sets.
    const size_t n = words_.size();
    std::unordered_map<std::u32string, uint32_t> setOfKey;
    setOfKey.reserve(n);
    std::vector<uint32_t> setOf(n);
    std::vector<uint32_t> sizes;
    for (size_t i = 0; i < n; ++i) {
        const auto [it, added] = setOfKey.try_emplace(anagramKey(words_[i]), static_cast<uint32_t>(sizes.size()));
        if (added)
            sizes.push_back(0);
        setOf[i] = it->second;
        ++sizes[it->second];
    }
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
