// The ranked searches (--best): the phrases or words of a list whose words are the most common, best first.
#pragma once

#include "commandline.h"
#include "collation.h"
#include "commonness.h"
#include "phrasequery.h"
#include "progressline.h"
#include "wordlist.h"

#include <functional>
#include <string_view>
#include <vector>

namespace quorvella {

// How common the words that may be among the results are: from --common's
// list, or else from scowl's lists for the user's English. `letters` are the
// search's (lowercased, '?' a blank). Throws SearchError when the list
// cannot be read or there is no data at all.
Commonness commonnessFor(const CommandLine &line, const Text &letters, size_t minLength);

// The `limit` phrases of the query whose words are the most common, best
// first, each to `write` (false: stop writing); `yield` is called while the
// list is read (it may throw to end the search), and `carryOn` is asked now
// and then during the search, which ends when it says no.
void bestPhrases(const PhraseQuery &query, uint64_t limit, WordListFile &file, const TextCollator &collator,
                 const Commonness &common, ProgressLine &progress, const std::function<void()> &yield,
                 const std::function<bool()> &carryOn,
                 const std::function<bool(const std::vector<std::string_view> &)> &write);

// The `limit` most common of `words` (in --within's order), the longer first
// of equally common words, each to `write`.
void bestWords(const WordBuffer &words, uint64_t limit, const Commonness &common,
               const std::function<bool(std::string_view)> &write);

} // namespace quorvella
