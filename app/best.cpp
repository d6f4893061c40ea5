// The ranked searches (--best): the phrases or words of a list whose words are the most common, best first.
#include "best.h"

#include "phrases.h"
#include "ranking.h"
#include "withinletters.h"
#include "wordsamong.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvella {

namespace {

// The English of the user's locale, as the C library reads it.
QString localeName()
{
    // The first of the three that is set and not empty decides, so LC_ALL=en_GB.UTF-8 wins over
    // LANG=en_US.UTF-8. When all are unset or empty, scowlVariant is given an empty text.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return QString::fromLatin1(value);
    }
    return {};
}

} // namespace

CommonnessSource::CommonnessSource(const CommandLine &line)
{
    // Without --common, list_ stays null, and that null is what later sends load and raritiesOf to
    // scowl's lists.
    if (!line.common.isEmpty())
        list_ = std::make_unique<WordListFile>(line.common == QLatin1String("-") ? kStandardInputName : line.common);
    else if (!Commonness::scowlIn(kScowlFolder))
        throw SearchError(QStringLiteral("No data on how common words are: install the scowl package, or give a "
                                         "list in order of commonness with --common LIST"));
}

Commonness CommonnessSource::load(const WordTest &keep)
{
    if (list_)
        return Commonness::fromRankedList(*list_, keep);
    return Commonness::fromScowl(kScowlFolder, scowlVariant(localeName()), keep);
}

// The result has one entry for each word, in the same order, because bestWords pairs words with
// rarities by index alone.
std::vector<uint16_t> CommonnessSource::raritiesOf(const WordBuffer &words)
{
    if (!list_)
        return Commonness::scowlRarities(kScowlFolder, scowlVariant(localeName()), words);
    const Commonness common = Commonness::fromRankedList(*list_, wordsAmong(words));
    std::vector<uint16_t> rarity;
    rarity.reserve(words.size());
    for (size_t i = 0; i < words.size(); ++i)
        rarity.push_back(static_cast<uint16_t>(common.rarity(words[i])));
    return rarity;
}

WordTest mayBeAmong(const Text &letters, size_t minLength)
{
    Text literals;
    size_t blanks = 0;
    // The letters "a?b?" come out as the literals "ab" and 2 blanks; where the blanks stood does
    // not matter.
    for (char32_t c : letters) {
        if (c == U'?')
            ++blanks;
        else
            literals += c;
    }
    return lettersWithin(literals, blanks, minLength);
}

void bestPhrases(const PhraseQuery &query, uint64_t limit, WordListFile &file, const TextCollator &collator,
                 const Commonness &common, ProgressLine &progress, ResultSink &sink)
{
    // The phrases held in `best` are views of words the finder keeps, so the finder has to live
    // until the last of them has gone to the sink.
    PhraseFinder finder(file, query, collator, {}, askingSink(sink));
    // The words handed on stay where they are while the finder lives, so
    // each word's rarity is looked up once, then found by where it is.
    std::unordered_map<const char *, uint32_t> rarityAt;
    BestOf<std::vector<std::string_view>> best(limit);
    finder.run(
        [&](const std::vector<std::string_view> &words) {
            uint64_t sum = 0;
            for (const std::string_view w : words) {
                const auto [it, added] = rarityAt.try_emplace(w.data(), 0);
                if (added)
                    it->second = common.rarity(w);
                sum += it->second;
            }
            const uint64_t cost = phraseCost(sum, words.size());
            if (best.wouldKeep(cost))
                best.offer(cost, words);
            // Each phrase asks for the next one, whatever its cost: the cheapest may come last, so
            // the search cannot end as soon as `limit` phrases are held.
            return true;
        },
        [&] {
            progress.update(finder.progress());
            return sink.carryOn();
        });
    // Nothing has gone to the sink as a result up to here; the ranking is only final once the
    // finder has run.
    progress.erase();
    for (const auto &words : best.take()) {
        if (!sink.take(words))
            break;
    }
}

void bestWords(const WordBuffer &words, uint64_t limit, const std::vector<uint16_t> &rarity, ResultSink &sink)
{
    BestOf<uint32_t> best(limit);
    for (size_t i = 0; i < words.size(); ++i) {
        // Places in `words` are kept instead of the words themselves, and the text is looked up
        // again when the results go out.
        if (best.wouldKeep(rarity[i]))
            best.offer(rarity[i], static_cast<uint32_t>(i));
    }
    for (const uint32_t i : best.take()) {
        const std::string_view word = words[i];
        if (!sink.take({&word, 1}))
            break;
    }
}

} // namespace quorvella
