// The ranked searches (--best): the phrases or words of a list whose words are the most common, best first.
#pragma once

#include "commandline.h"
#include "collation.h"
#include "commonness.h"
#include "phrasequery.h"
#include "progressline.h"
#include "resultsink.h"
#include "wordlist.h"


namespace quorvella {

// How common the words that may be among the results are: from --common's
// list, or else from scowl's lists for the user's English. `letters` are the
// search's (lowercased, '?' a blank). Throws SearchError when the list
// cannot be read or there is no data at all.
Commonness commonnessFor(const CommandLine &line, const Text &letters, size_t minLength);

// The `limit` phrases of the query whose words are the most common, best
// first, each to `sink`, which is asked to carry on while the list is read
// and the phrases found.
void bestPhrases(const PhraseQuery &query, uint64_t limit, WordListFile &file, const TextCollator &collator,
                 const Commonness &common, ProgressLine &progress, ResultSink &sink);

// The `limit` most common of `words` (in --within's order), the longer first
// of equally common words, each to `sink`.
void bestWords(const WordBuffer &words, uint64_t limit, const Commonness &common, ResultSink &sink);

} // namespace quorvella
