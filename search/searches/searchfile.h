// The anagram search of a word list as the window and --find run it: from the typed word to the sorted results.
#pragma once

#include "collation.h"
#include "resultsink.h"
#include "scanoptions.h"

#include <QString>
#include <functional>

namespace quorvella {

// Searches `fileName` for the words made of exactly the letters of
// `typedWord` and hands them to `sink` all at once: sorted, each once,
// lowercased. A file that cannot be read ends it with SearchError; a sink
// that stops it, with SearchCancelled.
void findWords(const QString &fileName, const QString &typedWord, const TextCollator &collator, ResultSink &sink,
               const ScanOptions &options = {});

// The search's results alone, as findWords hands them on.
SortedWords searchWordList(const QString &fileName, const QString &typedWord, const TextCollator &collator,
                           const std::function<void()> &yield = {}, const ScanOptions &options = {});

} // namespace quorvella
