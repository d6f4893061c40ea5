// The order of the results: the locale's collation, then code points, each word once.
#pragma once

#include "matches.h"

#include <QCollator>
#include <QStringList>
#include <functional>
#include <memory>
#include <string_view>

namespace quorvella {

// The order of results: case-insensitive collation of the default locale, and
// between texts it finds equal, their code points, so the order never depends
// on which came first. The window's sorted list uses the same object so both
// agree.
class TextCollator
{
public:
    TextCollator();

    // The collation alone: 0 for texts it finds equal, different or not. In
    // the C locale, the case-folded code points.
    int compare(const QString &a, const QString &b) const;
    // The whole order: collation, then code points.
    bool lessThan(const QString &a, const QString &b) const;

    // Matched words (lowercased, in file order) in the order above, each once.
    // Words equal after Unicode case folding are repeats; of those the earliest
    // stays. The work runs on other threads while `yield`, when given, is called
    // every 5 ms.
    SortedWords sortedUnique(WordBuffer words, const std::function<void()> &yield = {}) const;

private:
    struct Keys;

    QCollator collator_;
    // Sort keys for the same collation; shared, as they never change.
    std::shared_ptr<const Keys> keys_;
};

// The places of the words to keep, in order: of words equal once case-folded,
// the first, as sortedUnique keeps them (exact repeats are left to the sort).
LargeVector<uint32_t> firstOfEachFold(const WordBuffer &words);

// A found word as text. Unlike QString::fromUtf8 this keeps a U+FEFF that
// begins the word: it is one of the word's characters, not a byte order mark.
QString wordText(std::string_view utf8);
QStringList toQStringList(const SortedWords &words);

} // namespace quorvella
