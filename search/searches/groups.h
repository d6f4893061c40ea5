// Anagram groups: the sets of two or more words of a list made of the same characters.
#pragma once

#include "collation.h"
#include "matches.h"
#include "scanoptions.h"
#include "wordlist.h"

#include <functional>
#include <string_view>
#include <vector>

namespace quorvella {

// The words of a list, each once as the window lists them, sorted by the
// collator, and which of them are anagrams of each other.
class AnagramGroups
{
public:
    // `yield`, when given, is called now and then while the list is read and
    // sorted; it may throw to end the search.
    AnagramGroups(WordListFile &file, const TextCollator &collator, const ScanOptions &options = {},
                  const std::function<void()> &yield = {});

    // How many sets of two or more words there are.
    size_t size() const { return starts_.size(); }
    // The words of set i in the collator's order; the sets come in the
    // collator's order of their first words.
    std::vector<std::string_view> group(size_t i) const;

private:
    SortedWords words_;
    // The members of all sets of two or more, set after set, each set's words in order.
    std::vector<uint32_t> members_;
    std::vector<uint32_t> starts_;
};

} // namespace quorvella
