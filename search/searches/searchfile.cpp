// `SearchFile`: one whole search as the window runs it, from the typed word to the sorted list.
#include "searchfile.h"

#include "scanner.h"

namespace quorvella {

namespace {

class InputsBackOn
{
public:
    explicit InputsBackOn(SearchWindow &w) : w_(w) { }
    ~InputsBackOn() { w_.EnableInputs(true); }
    InputsBackOn(const InputsBackOn &) = delete;
    InputsBackOn &operator=(const InputsBackOn &) = delete;

private:
    SearchWindow &w_;
};

SortedWords matchesIn(WordListFile &file, const Text &pattern, const TextCollator &collator,
                      const std::function<void()> &yield, std::function<bool()> stop = {},
                      const ScanOptions &options = {})
{
    const PatternMatcher matcher(pattern);
    YieldThrottle throttle(yield);
    throttle.setStopCheck(std::move(stop));
    return collator.sortedUnique(findMatches(file, matcher, throttle, options), yield);
}

} // namespace

void SearchFile(SearchWindow &window, const QString &fileName, const TextCollator &collator)
{
    const Text pattern = lowercase(toText(window.editText()));
    window.EnableInputs(false);
    InputsBackOn inputsBackOn(window);
    window.setCaption(fileName);
    window.clearList();
    window.setListSorted();
    WordListFile file(fileName);
    window.setListLines(matchesIn(
        file, pattern, collator, [&window] { window.processEvents(); }, [&window] { return window.stopRequested(); }));
}

SortedWords searchWordList(const QString &fileName, const QString &typedWord, const TextCollator &collator,
                           const std::function<void()> &yield, const ScanOptions &options)
{
    WordListFile file(fileName);
    return matchesIn(file, lowercase(toText(typedWord)), collator, yield, {}, options);
}

} // namespace quorvella
