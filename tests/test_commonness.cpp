// How common words are: the index of words and the reading of scowl's lists, against plain maps.
#include "commonness.h"
#include "everyword.h"
#include "testutil.h"
#include "wordhash.h"
#include "wordindex.h"
#include "wordsamong.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>

using namespace quorvella;
using namespace quorvella::test;
using namespace std::string_literals;

namespace {

// A word as the rules hand it to an index: zeros after it up to its 16th byte.
size_t findPadded(const WordIndex &index, const WordBuffer &words, const std::string &w)
{
    std::string padded = w;
    padded.resize(std::max<size_t>(w.size(), 16), '\0');
    return index.findPadded(words, padded.data(), w.size());
}

} // namespace

TEST(WordIndex, FindsTheFirstOfEachWordAsAMapDoes)
{
    // Few letters and lengths around 8 and 16, so that many words share their
    // first 8 or 16 bytes and differ only in length or further on; repeats;
    // and sizes on both sides of the table's growth.
    std::mt19937 rng(32);
    for (const size_t count : {0, 1, 7, 300, 5000}) {
        WordBuffer words;
        std::unordered_map<std::string, size_t> first;
        std::vector<std::string> asked;
        const auto randomWord = [&] {
            std::string w(std::uniform_int_distribution<size_t>(1, 40)(rng), 'a');
            for (char &c : w)
                c = static_cast<char>('a' + rng() % 2);
            return w;
        };
        for (size_t i = 0; i < count; ++i) {
            const std::string w = rng() % 4 == 0 && !asked.empty() ? asked[rng() % asked.size()] : randomWord();
            words.push_back(w);
            first.try_emplace(w, i);
            asked.push_back(w);
        }
        for (size_t i = 0; i < count + 200; ++i)
            asked.push_back(randomWord());
        const WordIndex index(words);
        for (const std::string &w : asked) {
            const auto it = first.find(w);
            const size_t expected = it == first.end() ? WordIndex::npos : it->second;
            ASSERT_EQ(index.find(words, w), expected) << count << " words, '" << w << "'";
            ASSERT_EQ(findPadded(index, words, w), expected) << count << " words, '" << w << "'";
        }
    }
}

TEST(WordIndex, WordsAlikeInTheirFirstBytesAndHashBitsAreToldApart)
{
    // Two words of 16 bytes with the same first 8 whose hashes agree in the
    // bits a one-word index reads (its slot, its filter bit and the tag kept
    // in the slot): only the rest of the word sets them apart.
    std::unordered_map<uint64_t, std::string> seen;
    std::string a, b;
    char tail[9];
    for (uint32_t i = 0; a.empty(); ++i) {
        std::snprintf(tail, sizeof tail, "%08x", i);
        const std::string w = std::string("abcdefgh") + tail;
        const uint64_t h = wordHash(w);
        const auto [it, added] = seen.try_emplace((h >> 48) << 32 | ((h >> 32) & 63) << 16 | (h & 15), w);
        if (!added) {
            a = it->second;
            b = w;
        }
    }
    WordBuffer words;
    words.push_back(a);
    const WordIndex index(words);
    EXPECT_EQ(index.find(words, a), 0u);
    EXPECT_EQ(index.find(words, b), WordIndex::npos) << a << " " << b;
    EXPECT_EQ(findPadded(index, words, b), WordIndex::npos) << a << " " << b;
}

TEST(Commonness, ScowlListsGiveEachWordItsSmallestTier)
{
    // The largest list comes last in tier order but is read first; a word in
    // it and in a smaller tier keeps the smaller. The variant's lists count
    // only for the variant asked for.
    TempFiles dir;
    std::string large;
    for (int i = 0; i < 20000; ++i)
        large += "filler" + std::to_string(i) + "\n";
    dir.write("english-words.10", "the\nColour\n");
    dir.write("english-words.35", "cat\nthe\n");
    dir.write("english-words.95", large + "cat\nzebra\nthe\n");
    dir.write("american-words.20", "color\n");
    dir.write("british-words.10", "colour\nlorry\n");
    const QString folder = QFileInfo(dir.path("english-words.10")).absolutePath();
    ASSERT_TRUE(Commonness::scowlIn(folder));
    const struct
    {
        const char *variant;
        const char *word;
        uint32_t rarity;
    } cases[] = {
        {"american", "the", 1000},   {"american", "cat", 3500},      {"american", "zebra", 9500},
        {"american", "colour", 1000}, {"american", "color", 2000},   {"american", "lorry", Commonness::kUnknownRarity},
        {"american", "filler7", 9500}, {"british", "color", Commonness::kUnknownRarity},
        {"british", "lorry", 1000},   {"british", "dog", Commonness::kUnknownRarity},
    };
    for (const auto &c : cases) {
        const Commonness data = Commonness::fromScowl(folder, QString::fromLatin1(c.variant), everyWord());
        EXPECT_EQ(data.rarity(c.word), c.rarity) << c.variant << " " << c.word;
    }
    // Read for a few words alone, the words found get the same tiers.
    WordBuffer found;
    for (const char *w : {"cat", "color", "the"})
        found.push_back(w);
    const Commonness some = Commonness::fromScowl(folder, QStringLiteral("american"), wordsAmong(found));
    EXPECT_EQ(some.rarity("the"), 1000u);
    EXPECT_EQ(some.rarity("cat"), 3500u);
    EXPECT_EQ(some.rarity("color"), 2000u);
    EXPECT_EQ(some.rarity("zebra"), Commonness::kUnknownRarity);
}

TEST(Commonness, TiersMarkedForTheWordsFoundAreTheTiersOfTheWordsKept)
{
    // Words of every kind in the lists: in capitals, beyond ASCII, longer
    // than 16 bytes, with a control character kept inside ("cat\t" before
    // another word) or trimmed at a line's end ("zebra\t"), a NUL that ends a
    // list early, and the last word without a line end.
    TempFiles dir;
    dir.write("english-words.10", "The\ncat\t dog\nzebra\t\n\xC3\x89" "cole\n");
    dir.write("english-words.35", "cat\ndog\ncounterrevolutionaries\nsp\x00lit\n"s);
    dir.write("english-words.95", "split\ncat\t\nbird\n\xC3\xA9" "cole\nlast");
    dir.write("american-words.20", "color\nbird");
    const QString folder = QFileInfo(dir.path("english-words.10")).absolutePath();
    WordBuffer words;
    for (const char *w : {"the", "cat", "cat\t", "dog", "zebra", "\xC3\xA9" "cole", "counterrevolutionaries", "split",
                          "sp", "bird", "last", "color", "unknown"})
        words.push_back(w);
    const Commonness all = Commonness::fromScowl(folder, QStringLiteral("american"), everyWord());
    const std::vector<uint16_t> marked = Commonness::scowlRarities(folder, QStringLiteral("american"), words);
    ASSERT_EQ(marked.size(), words.size());
    for (size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(marked[i], all.rarity(words[i])) << words[i];
    // The word kept inside a line is "cat\t", not "cat"; "dog" after it counts.
    EXPECT_EQ(all.rarity("cat\t"), 1000u);
    EXPECT_EQ(all.rarity("cat"), 3500u);
    EXPECT_EQ(all.rarity("dog"), 1000u);
    EXPECT_EQ(all.rarity("split"), 9500u);
}

TEST(Commonness, AListThatCannotBeReadIsAnError)
{
    TempFiles dir;
    dir.write("english-words.10", "the\n");
    dir.write("english-words.95", "zebra\n");
    ASSERT_TRUE(QDir().mkpath(dir.path("english-words.35")));
    const QString folder = QFileInfo(dir.path("english-words.10")).absolutePath();
    EXPECT_THROW(Commonness::fromScowl(folder, QStringLiteral("american"), everyWord()), SearchError);
}
