// The anagram search of a word list as the window and --find run it: from the typed word to the sorted results.
#include "searchfile.h"

#include "scanner.h"

namespace quorvella {

namespace {

SortedWords matchesIn(const QString &fileName, const QString &typedWord, const TextCollator &collator,
                      const std::function<void()> &yield, std::function<bool()> stop, const ScanOptions &options)
{
    WordListFile file(fileName);
    const PatternMatcher matcher(lowercase(toText(typedWord)));
    YieldThrottle throttle(yield);
    throttle.setStopCheck(std::move(stop));
    return collator.sortedUnique(findMatches(file, matcher, throttle, options), yield);
}

} // namespace

void findWords(const QString &fileName, const QString &typedWord, const TextCollator &collator, ResultSink &sink,
               const ScanOptions &options)
{
    sink.takeSorted(matchesIn(fileName, typedWord, collator, askingSink(sink),
                              [&sink] { return sink.leaveStream(); }, options));
}

SortedWords searchWordList(const QString &fileName, const QString &typedWord, const TextCollator &collator,
                           const std::function<void()> &yield, const ScanOptions &options)
{
    return matchesIn(fileName, typedWord, collator, yield, {}, options);
}

} // namespace quorvella
