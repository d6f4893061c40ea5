// The ranked searches (--best): the phrases or words of a list whose words are the most common, best first.
#pragma once

#include "commandline.h"
#include "collation.h"
#include "commonness.h"
#include "phrasequery.h"
#include "progressline.h"
#include "resultsink.h"
#include "wordlist.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace quorvella {

// Where the data on how common words are comes from: --common's list, or
// else scowl's lists for the user's English. Made before the search, so that
// a missing list or no data at all is told at once (SearchError); read when
// the words to rank are known, holding only those `keep` accepts.
class CommonnessSource
{
public:
    explicit CommonnessSource(const CommandLine &line);
    Commonness load(const WordTest &keep);
    // The rarity of each of `words` (different words found by a search), by its place.
    std::vector<uint16_t> raritiesOf(const WordBuffer &words);

private:
    std::unique_ptr<WordListFile> list_;
};

// The words that may be among the results of a search for `letters`
// (lowercased, '?' a blank) of at least `minLength` characters.
WordTest mayBeAmong(const Text &letters, size_t minLength);

// The `limit` phrases of the query whose words are the most common, best
// first, each to `sink`, which is asked to carry on while the list is read
// and the phrases found.
void bestPhrases(const PhraseQuery &query, uint64_t limit, WordListFile &file, const TextCollator &collator,
                 const Commonness &common, ProgressLine &progress, ResultSink &sink);

// The `limit` most common of `words` (in --within's order), each word's
// rarity by its place in `rarity`, the longer first of equally common words,
// each to `sink`.
void bestWords(const WordBuffer &words, uint64_t limit, const std::vector<uint16_t> &rarity, ResultSink &sink);

} // namespace quorvella
