// Phrase anagrams: the combinations of words of a list whose characters, taken together, are those of a phrase.
#include "phrases.h"

#include "blanks.h"
#include "phraseenumerator.h"
#include "phraseindex.h"
#include "phrasekeys.h"
#include "phrasespelling.h"
#include "scanner.h"
#include "withinletters.h"

namespace quorvella {

std::optional<size_t> withWordNotFitting(const PhraseQuery &query)
{
    const LettersAndBlanks l = splitBlanks(query.phrase);
    auto have = phrase::counts(l.letters);
    size_t blanks = l.blanks;
    for (size_t i = 0; i < query.with.size(); ++i) {
        if (!phrase::takeOut(have, blanks, query.with[i]))
            return i;
    }
    return std::nullopt;
}

namespace {

// The words of the list made of some of the phrase's characters, in the collator's order.
SortedWords candidateWords(WordListFile &file, const PhraseQuery &query, const TextCollator &collator,
                           const ScanOptions &options, const std::function<void()> &yield)
{
    // Each word is a level of the search, on the stack: the depth is bounded.
    if (query.maxWords > PhraseQuery::kMostWords)
        throw SearchError(QStringLiteral("A phrase can have at most %1 words").arg(PhraseQuery::kMostWords));
    const LettersAndBlanks l = splitBlanks(query.phrase);
    YieldThrottle throttle(yield);
    return collator.sortedUnique(
        findMatches(file, lettersWithin(l.letters, l.blanks, query.minLength), throttle, options), yield);
}

} // namespace

PhraseFinder::PhraseFinder(WordListFile &file, const PhraseQuery &query, const TextCollator &collator,
                           const ScanOptions &options, const std::function<void()> &yield)
    : query_(query), spelling_(std::make_unique<PhraseSpelling>(candidateWords(file, query, collator, options, yield),
                                                                query.with, collator)),
      index_(std::make_unique<PhraseIndex>(spelling_->words(), query))
{
}

PhraseFinder::~PhraseFinder() = default;

void PhraseFinder::run(const Take &take, const std::function<bool()> &carryOn)
{
    PhraseEnumerator pass(*index_, *spelling_, query_, take, carryOn);
    // progress() reads the pass while it runs, and what it came to after,
    // however the pass ends.
    struct Running
    {
        const PhraseEnumerator *&at;
        double &done;
        ~Running()
        {
            done = at->progress();
            at = nullptr;
        }
    };
    running_ = &pass;
    const Running running{running_, done_};
    pass.run();
}

double PhraseFinder::progress() const { return running_ ? running_->progress() : done_; }

} // namespace quorvella
