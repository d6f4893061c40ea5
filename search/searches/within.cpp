// Words within letters: the words of a list made of some of a set of letters, longest first.
#include "within.h"

#include "blanks.h"
#include "scanner.h"
#include "wordrules.h"
#include "withinletters.h"

#include <algorithm>

namespace quorvella {

size_t characterCount(std::string_view utf8)
{
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return !isUtf8Continuation(static_cast<unsigned char>(c));
    }));
}

WordBuffer wordsWithin(WordListFile &file, const WithinQuery &query, const TextCollator &collator,
                       const ScanOptions &options, const std::function<void()> &yield)
{
    const LettersAndBlanks pattern = splitBlanks(query.letters);
    YieldThrottle throttle(yield);
    const SortedWords sorted = collator.sortedUnique(
        findMatches(file, lettersWithin(pattern.letters, pattern.blanks, query.minLength), throttle, options),
        yield);
    // The collator's order within each length, kept by a stable sort.
    std::vector<std::pair<size_t, uint32_t>> byLength;
    byLength.reserve(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        byLength.emplace_back(characterCount(sorted[i]), static_cast<uint32_t>(i));
    std::stable_sort(byLength.begin(), byLength.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    WordBuffer out;
    for (const auto &entry : byLength)
        out.push_back(sorted[entry.second]);
    return out;
}

} // namespace quorvella
