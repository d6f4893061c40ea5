// Arbitrary bytes through the reader, ExtractWords, MatchPattern and the
// scanning search, each checked against the literal reference; the search in
// every build of the block loop the processor runs, in whole and in small
// pieces, for the pattern's anagrams, for the words within its letters and
// for every word. The first byte sets the pattern's length (and the shortest
// word within its letters); the pattern's bytes follow as 8-bit text, then
// the word list's content.
#include "collation.h"
#include "extract.h"
#include "match.h"
#include "reference.h"
#include "scanner.h"
#include "wordlist.h"
#include "everyword.h"
#include "withinletters.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace quorvella;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t patternLength = std::min<size_t>(data[0] % 12, size - 1);
    const Text pattern = lowercase(
        decode(std::string_view(reinterpret_cast<const char *>(data + 1), patternLength), Encoding::Cp1252));
    std::string_view content(reinterpret_cast<const char *>(data + 1 + patternLength), size - 1 - patternLength);

    for (const Text &line : reference::contentLines(content)) {
        TextList fast, slow;
        ExtractWords(line, fast);
        reference::ExtractWords(line, slow);
        if (fast != slow)
            std::abort();
        for (const Text &word : slow) {
            const Text expected = reference::MatchPattern(word, pattern);
            if (MatchPattern(word, pattern) != expected)
                std::abort();
        }
    }

    // The scanning search, repeats aside, must give the reference's results.
    YieldThrottle throttle({});
    const PatternMatcher matcher(pattern);
    const TextCollator collator;
    const QStringList expected = reference::search(content, toQString(pattern));
    // The words within the pattern's letters, spaces left out and "?" a blank,
    // and every word, each against the words of the reference tried one by one.
    Text rack, letters;
    size_t blanks = 0;
    for (char32_t c : pattern) {
        if (c == U' ')
            continue;
        rack += c;
        if (c == U'?')
            ++blanks;
        else
            letters += c;
    }
    const size_t minLength = 1 + data[0] / 12 % 3;
    QStringList every = reference::allWords(content), within;
    for (const QString &w : every) {
        const Text word = toText(w);
        if (word.size() >= minLength && reference::madeOf(word, rack))
            within << w;
    }
    std::sort(every.begin(), every.end());
    std::sort(within.begin(), within.end());
    const WordTest withinTest = lettersWithin(letters, blanks, minLength), everyTest = everyWord();
    auto sorted = [&](WordBuffer found) {
        QStringList list = toQStringList(collator.sortedUnique(std::move(found)));
        std::sort(list.begin(), list.end());
        return list;
    };
    static const std::vector<ScanBuild> builds = scanBuilds();
    for (const ScanBuild build : builds) {
        for (const size_t pieceSize : {ScanOptions().pieceSize, size_t(64)}) {
            // Gathering bits or not, whichever this processor would choose.
            for (const bool gather : {false, true}) {
                const ScanOptions options{.pieceSize = pieceSize, .build = build, .gatherBits = gather};
                if (toQStringList(collator.sortedUnique(findMatchesIn(content, matcher, throttle, options)))
                    != expected)
                    std::abort();
                if (sorted(findMatchesIn(content, withinTest, throttle, options)) != within
                    || sorted(findMatchesIn(content, everyTest, throttle, options)) != every)
                    std::abort();
            }
        }
    }
    return 0;
}
