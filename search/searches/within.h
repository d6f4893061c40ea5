// Words within letters: the words of a list made of some of a set of letters, longest first.
#pragma once

#include "collation.h"
#include "matches.h"
#include "scanoptions.h"
#include "text.h"
#include "wordlist.h"

#include <functional>

namespace quorvella {

// What --within asks for. `letters` is lowercased and holds no space; each
// "?" in it is a blank that stands for any one character of code 32 or above.
struct WithinQuery
{
    Text letters;
    size_t minLength = 2;
};

// The words of `file` made of some of the query's letters, each letter used
// once, each word once (as the window lists its matches): longest first,
// words of one length in the collator's order.
// `yield`, when given, is called now and then while the list is read and
// sorted; it may throw to end the search.
WordBuffer wordsWithin(WordListFile &file, const WithinQuery &query, const TextCollator &collator,
                       const ScanOptions &options = {}, const std::function<void()> &yield = {});

// The number of characters of a word in UTF-8.
size_t characterCount(std::string_view utf8);

} // namespace quorvella
