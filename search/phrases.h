// Phrase anagrams: the combinations of words of a list whose characters, taken together, are those of a phrase.
#pragma once

#include "collation.h"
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

// What --phrases asks for. Texts are lowercased and hold no space; a "?" in
// the phrase is a blank, standing for any one character of code 32 or above.
struct PhraseQuery
{
    Text phrase;
    size_t maxWords = 3;
    size_t minLength = 2;
    // Words every phrase holds, whether or not the list has them.
    std::vector<Text> with;
};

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
    PhraseFinder(WordListFile &file, const PhraseQuery &query, const TextCollator &collator,
                 const ScanOptions &options = {});
    ~PhraseFinder();
    PhraseFinder(const PhraseFinder &) = delete;
    PhraseFinder &operator=(const PhraseFinder &) = delete;

    // Each phrase's words, in the collator's order; returns false to stop.
    using Take = std::function<bool(const std::vector<std::string_view> &words)>;
    // Hands every phrase to `take` once, whatever the order of its words:
    // phrases of fewer words first, those of one word count in the collator's
    // order word by word. The phrases are found in that order, batch by batch
    // (all of those that share their words but the last two are one batch),
    // so only one batch is held at a time. `carryOn`, when given, is asked now
    // and then, also while no phrase is found; the search ends when it says no.
    void run(const Take &take, const std::function<bool()> &carryOn = {});

private:
    struct Search;
    std::unique_ptr<Search> search_;
};

} // namespace quorvella
