// How common words are: each word's rarity, read from the scowl lists or from a list in order of commonness.
#pragma once

#include "matches.h"
#include "wordindex.h"
#include "wordlist.h"
#include "wordtest.h"

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvella {

// A word's rarity in hundredths of a point, from 0 (the most common) to
// kUnknownRarity, which words the data does not hold get: rarer than any it
// holds. From the scowl lists, a word's rarity is its size tier (10 to 95)
// in points; from a list in order of commonness, the entry at place r
// (from 1) of n gets 100 * ln(r) / ln(n + 1) points, so the first is 0 and
// every entry stays below an unknown word.
class Commonness
{
public:
    static constexpr uint32_t kUnknownRarity = 10000;

    // The words of the lists of Debian's scowl in `folder`: english-words.N
    // and <variant>-words.N ("american", "british", ...), each word at the
    // smallest N that lists it. Only words `keep` accepts are held. Throws
    // SearchError when a list is there but cannot be read.
    static Commonness fromScowl(const QString &folder, const QString &variant, const WordTest &keep);
    // The rarity of each of `words` (different words, lowercased, UTF-8), by
    // its place, from the same lists: read for those words alone, holding
    // nothing but their tiers, for words found by a search.
    static std::vector<uint16_t> scowlRarities(const QString &folder, const QString &variant,
                                               const WordBuffer &words);
    // Whether `folder` holds the scowl lists.
    static bool scowlIn(const QString &folder);

    // A list in order of commonness, the most common first: each line's first
    // word is an entry, and what follows it on the line (a count, a tag,
    // after a space or a tab) is left aside. Read as a word list is: its
    // encoding, lowercased, the first of repeated entries counting. Only
    // entries `keep` accepts are held. Throws SearchError.
    static Commonness fromRankedList(WordListFile &file, const WordTest &keep);

    // The rarity of a word as the searches give it (lowercased, UTF-8).
    uint32_t rarity(std::string_view word) const;
    size_t size() const { return words_.size(); }

private:
    // The words end to end with their rarities, and where each stands: no
    // allocation per word, so that even the whole of scowl loads in a few
    // milliseconds.
    WordBuffer words_;
    std::vector<uint16_t> rarity_;
    WordIndex index_;
};

// The scowl variant of a locale's English ("en_GB.UTF-8" -> "british"):
// american for any other locale.
QString scowlVariant(const QString &localeName);

// Where Debian's scowl package puts its lists.
inline const QString kScowlFolder = QStringLiteral("/usr/share/dict/scowl");

} // namespace quorvella
