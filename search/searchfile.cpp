/*
 * Runs a word-list search, either for a window or for a caller that wants only the results. Both
 * entry points lowercase the typed word, open the list and share one helper that scans, converts
 * and sorts the matches.
 */
#include "searchfile.h"

#include "scanner.h"

namespace quorvella {

namespace {

// Turns the inputs back on when the scope ends, so an exception while the list is opened or
// scanned cannot leave them off.
class InputsBackOn
{
public:
    explicit InputsBackOn(SearchWindow &w) : w_(w) {}
    ~InputsBackOn() { w_.EnableInputs(true); }
    InputsBackOn(const InputsBackOn &) = delete;
    InputsBackOn &operator=(const InputsBackOn &) = delete;

private:
    SearchWindow &w_;
};

QStringList matchesIn(WordListFile &file, const Text &pattern, const TextCollator &collator, const std::function<void()> &yield)
{
    const PatternMatcher matcher(pattern);
    YieldThrottle throttle(yield);
    QStringList found;
    const WordBuffer matches = findMatches(file, matcher, throttle);
    found.reserve(static_cast<qsizetype>(matches.size()));
    for (size_t i = 0; i < matches.size(); ++i)
        found.push_back(QString::fromUtf8(matches[i].data(), static_cast<qsizetype>(matches[i].size())));
    return collator.sortedUnique(found);
}

} // namespace

void SearchFile(SearchWindow &window, const QString &fileName, const TextCollator &collator)
{
    const Text pattern = lowercase(toText(window.editText()));
    window.EnableInputs(false);
    InputsBackOn inputsBackOn(window);
    window.setCaption(fileName);
    // Emptied before the file is opened: if the search throws, no earlier results stay under the
    // new caption.
    window.clearList();
    window.setListSorted();
    WordListFile file(fileName);
    // Window events are handled during the scan, hence the inputs switched off above.
    const QStringList results = matchesIn(file, pattern, collator, [&window] { window.processEvents(); });
    window.setListLines(results);
}

QStringList searchWordList(const QString &fileName, const QString &typedWord, const TextCollator &collator,
                           const std::function<void()> &yield)
{
    WordListFile file(fileName);
    return matchesIn(file, lowercase(toText(typedWord)), collator, yield);
}

} // namespace quorvella
