// Phrase anagrams: the combinations of words of a list whose characters, taken together, are those of a phrase.
#pragma once

#include "collation.h"
#include "phrasequery.h"
#include "scanoptions.h"
#include "text.h"
#include "wordlist.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvella {

class PhraseEnumerator;
class PhraseIndex;
class PhraseSpelling;

// Which of the query's --with words, taken out of the phrase one after the
// other, is the first that does not fit in what is left; none when all fit.
std::optional<size_t> withWordNotFitting(const PhraseQuery &query);

// Finds the phrases of a query in a word list. The list is read once, for the
// words made of some of the phrase's characters; words with the same
// characters share one key (a count of each character, packed in two
// integers), and the search runs over keys: the last word of a phrase is a
// look-up of what remains. Words are spelled out only for the phrases found.
class PhraseFinder
{
public:
    // Reads the list; throws SearchError when it cannot be read, or when the
    // phrase has too many different characters for the keys.
    // `yield`, when given, is called now and then while the list is read and
    // sorted; it may throw to end the search.
    PhraseFinder(WordListFile &file, const PhraseQuery &query, const TextCollator &collator,
                 const ScanOptions &options = {}, const std::function<void()> &yield = {});
    ~PhraseFinder();
    PhraseFinder(const PhraseFinder &) = delete;
    PhraseFinder &operator=(const PhraseFinder &) = delete;

    using Take = PhraseTake;
    // Hands every phrase to `take` once, whatever the order of its words:
    // phrases of fewer words first, those of one word count in the collator's
    // order word by word. The phrases are found in that order, batch by batch
    // (all of those that share their words but the last two are one batch),
    // so only one batch is held at a time. `carryOn`, when given, is asked now
    // and then, also while no phrase is found; the search ends when it says no.
    void run(const Take &take, const std::function<bool()> &carryOn = {});
    // How much of the search run() has done, from 0 to 1; an estimate for a
    // progress line, to be asked from `carryOn`.
    double progress() const;

private:
    PhraseQuery query_;
    std::unique_ptr<PhraseSpelling> spelling_;
    std::unique_ptr<PhraseIndex> index_;
    // The pass under way, while run() runs.
    const PhraseEnumerator *running_ = nullptr;
    double done_ = 0;
};

} // namespace quorvella
