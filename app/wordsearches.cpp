// The terminal's searches beyond one word: words within letters, phrase anagrams and anagram sets.
#include "wordsearches.h"

#include "best.h"
#include "collation.h"
#include "filename.h"
#include "groups.h"
#include "output.h"
#include "phrases.h"
#include "text.h"
#include "within.h"
#include "wordlist.h"

#include <algorithm>
#include <optional>

namespace quorvella {

namespace {

// Runs one of three searches over a word list and sends what it finds to a result sink.
// runWordSearch first turns away a phrase search whose required word cannot fit, then sets up the
// ranking data, the collator and the file inside writeResults and hands them to within, phrases or
// groups. A null ranking source means results go out as the search yields them; otherwise they are
// ranked by commonness first. Letters, phrases and listed words are lowercased before they enter a
// query.
Text lowered(const QString &s) { return lowercase(toText(s)); }

void within(const CommandLine &line, WordListFile &file, const TextCollator &collator, CommonnessSource *common,
            int err, ResultSink &out)
{
    // A minimum length of 0 stands for not given and becomes 2.
    const WithinQuery letters{lowered(line.pattern), line.minLength ? line.minLength : 2};
    if (!common) {
        handOn(wordsWithin(file, letters, collator, {}, askingSink(out)), out);
        return;
    }
    // How far the reading has come; a stream's end is not known ahead.
    ProgressLine progress(err);
    const auto asking = askingSink(out);
    // Stays 0 for anything but a regular file, which turns the progress display off and keeps the
    // division below from a zero size.
    const double size = file.isRegular() ? static_cast<double>(file.size()) : 0;
    const WordBuffer words = wordsWithin(file, letters, collator, {}, [&] {
        // This callback takes the place of the plain one, so it has to ask the sink itself.
        asking();
        if (size > 0)
            progress.update(std::min(1.0, static_cast<double>(file.bytesRead()) / size));
    });
    // Erased before the early return as well as before the results, so neither way leaves the
    // progress line standing.
    progress.erase();
    if (words.empty())
        return;
    // Only the words found are ranked: the data is read for them alone.
    bestWords(words, line.limit, common->raritiesOf(words), out);
}

void groups(WordListFile &file, const TextCollator &collator, ResultSink &out)
{
    const AnagramGroups sets(file, collator, {}, askingSink(out));
    // The work is in the condition: each set is written there, and the first one the sink declines
    // ends the loop.
    for (size_t i = 0; i < sets.size() && out.take(sets.group(i)); ++i) {
    }
}

void phrases(const CommandLine &line, WordListFile &file, const TextCollator &collator, CommonnessSource *common,
             int err, ResultSink &out)
{
    PhraseQuery query;
    query.phrase = lowered(line.pattern);
    query.maxWords = line.maxWords ? line.maxWords : 3;
    query.minLength = line.minLength ? line.minLength : 2;
    for (const QString &w : line.with)
        query.with.push_back(lowered(w));
    for (const QString &w : line.without)
        query.without.push_back(lowered(w));
    // A word every phrase holds leaves none once it is left out.
    for (const Text &w : query.with) {
        // Both lists are already lowercased, so words that differ only in case still clash here.
        if (std::find(query.without.begin(), query.without.end(), w) != query.without.end())
            return;
    }
    if (common) {
        ProgressLine progress(err);
        bestPhrases(query, line.limit, file, collator,
                    // The --with words, in every phrase, change no phrase's
                    // place: words shorter than --min-length are left out.
                    common->load(mayBeAmong(query.phrase, query.minLength)), progress, out);
        return;
    }
    PhraseFinder finder(file, query, collator, {}, askingSink(out));
    // A limit of 0 means no limit.
    const uint64_t limit = line.limit ? line.limit : UINT64_MAX;
    uint64_t taken = 0;
    finder.run([&](const std::vector<std::string_view> &words) {
        // The phrase is written before it is counted: with a limit of 3, the third is taken, then
        // 3 < 3 fails and the callback returns false.
        return out.take(words) && ++taken < limit && out.carryOn();
    }, [&] { return out.carryOn(); });
}

} // namespace

FindStatus runWordSearch(const CommandLine &line, const QString &fileName, int out, int err)
{
    if (line.action == CommandLine::Action::Phrases) {
        PhraseQuery query;
        query.phrase = lowered(line.pattern);
        for (const QString &w : line.with)
            query.with.push_back(lowered(w));
        if (const auto misfit = withWordNotFitting(query)) {
            // The index found in query.with also fits line.with, as both hold the words in the
            // same order; the message thus shows the word as typed.
            report(err, QStringLiteral("\"%1\" does not fit in the phrase: no phrase holds it")
                            .arg(shownFileName(line.with[static_cast<qsizetype>(*misfit)])));
            return kNoneFound;
        }
    }
    return writeResults(out, err, line.nullEnded ? '\0' : '\n', [&](ResultSink &sink) {
        // Declared outside the switch so that the pointer passed on stays valid for the whole
        // search.
        std::optional<CommonnessSource> common;
        if (line.best)
            common.emplace(line);
        const TextCollator collator;
        WordListFile file(fileName);
        switch (line.action) {
        case CommandLine::Action::Within:
            within(line, file, collator, common ? &*common : nullptr, err, sink);
            break;
        case CommandLine::Action::Phrases:
            phrases(line, file, collator, common ? &*common : nullptr, err, sink);
            break;
        case CommandLine::Action::Groups:
            groups(file, collator, sink);
            break;
        default:
            break;
        }
    });
}

} // namespace quorvella
