// `SearchFile`: one whole search as the window runs it, from the typed word to the sorted list.
#pragma once

#include "collation.h"
#include "scanoptions.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace quorvella {

// What a search needs of the main window.
class SearchWindow
{
public:
    virtual ~SearchWindow() = default;
    virtual QString editText() const = 0;
    virtual void EnableInputs(bool flag) = 0;
    virtual void setCaption(const QString &caption) = 0;
    // Empties the list and repaints it at once.
    virtual void clearList() = 0;
    virtual void setListSorted() = 0;
    // Takes the results over; rows are made from them as they are shown.
    virtual void setListLines(SortedWords lines) = 0;
    // Lets the window handle the events waiting now.
    virtual void processEvents() = 0;
    // True once the window has been asked to close: a stream being read is
    // then left at once (a file is still read to its end).
    virtual bool stopRequested() const { return false; }
};

// One whole search of `fileName` for the word typed in the window. A file that
// cannot be read ends it with a SearchError; the inputs are enabled again
// however it ends.
void SearchFile(SearchWindow &window, const QString &fileName, const TextCollator &collator);

// The search's results alone: sorted, each once, lowercased.
SortedWords searchWordList(const QString &fileName, const QString &typedWord, const TextCollator &collator,
                           const std::function<void()> &yield = {}, const ScanOptions &options = {});

} // namespace quorvella
