// Words within letters, anagram groups and phrase anagrams over generated lists, against brute-force references.
#include "collation.h"
#include "groups.h"
#include "phraseindex.h"
#include "phrases.h"
#include "phrasesplits.h"
#include "reference.h"
#include "testutil.h"
#include "within.h"
#include "wordlist.h"

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <map>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace quorvella;
using namespace quorvella::test;

namespace {

// Anagrams and their parts, words beyond ASCII, a pair equal once case-folded
// (final and other sigma), control characters inside words, the removed
// punctuation, "?" as a character, and the edges of the byte classes.
const std::vector<std::string> kPieces = [] {
    std::vector<std::string> pieces = {
        "listen",
        "Silent",
        "ENLIST",
        "inlets",
        "tinsel",
        "in",
        "lets",
        "nil",
        "set",
        "st",
        "ab",
        "BA",
        "a",
        "b",
        "caf\xC3\xA9",
        "\xC3\xA9"
        "fac",
        "\xCF\x82",
        "\xCF\x83",
        "t\xC3\xA9\xC3\xA9",
        "a\tb",
        "b\ta",
        "x,y",
        "yx",
        "?",
        " ",
        "  ",
        "\t",
        ",",
        ".",
        "\x01",
        "a?",
        "\xC4\xB0",
    };
    pieces.insert(pieces.end(), edgePieces().begin(), edgePieces().end());
    return pieces;
}();
const std::vector<std::string> kLineEnds = {"\n", "\r\n", "\r", "\n\r"};

// The pieces of printable ASCII alone, for lists whose blocks are plain text.
const std::vector<std::string> kPlainPieces = [] {
    std::vector<std::string> pieces;
    for (const std::string &p : kPieces) {
        if (std::all_of(p.begin(), p.end(), [](char c) { return c >= ' ' && c < 127 && c != ',' && c != '.'; }))
            pieces.push_back(p);
    }
    return pieces;
}();

std::string generate(std::mt19937 &rng, int lines, bool plain)
{
    const std::vector<std::string> &from = plain ? kPlainPieces : kPieces;
    std::string s;
    for (int l = 0; l < lines; ++l) {
        const int pieces = std::uniform_int_distribution<int>(0, 5)(rng);
        for (int i = 0; i < pieces; ++i) {
            s += from[rng() % from.size()];
            if (rng() % 3 == 0)
                s += ' ';
        }
        s += plain ? "\n" : kLineEnds[rng() % kLineEnds.size()];
    }
    // Now and then 8-bit text, or a NUL that ends the list early.
    if (!plain && rng() % 6 == 0)
        s.insert(rng() % (s.size() + 1), 1, rng() % 2 ? '\xE9' : '\0');
    return s;
}

// One way of reading a list: a regular file with one build of the block loop
// and one piece size, or a FIFO written from another thread.
struct ReadPath
{
    std::string name;
    bool fifo = false;
    ScanOptions options;
};

std::vector<ReadPath> readPaths()
{
    std::vector<ReadPath> paths;
    for (const ScanBuild build : scanBuilds()) {
        paths.push_back({"build " + std::to_string(int(build)), false, ScanOptions{.build = build}});
        // Small pieces and two halves on two threads.
        paths.push_back({"build " + std::to_string(int(build)) + " in pieces", false,
                         ScanOptions{.pieceSize = 64, .build = build, .splitMinimum = 0}});
    }
    paths.push_back({"fifo", true, ScanOptions{}});
    return paths;
}

// Runs `search` on `content` read along `path`.
QStringList readAlong(const ReadPath &path, const TempFiles &files, const std::string &content,
                      const std::function<QStringList(WordListFile &, const ScanOptions &)> &search)
{
    if (!path.fifo) {
        WordListFile file(files.write("list.txt", content));
        return search(file, path.options);
    }
    const QString name = files.path("fifo");
    QFile::remove(name);
    EXPECT_EQ(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    return searchWhileWriting(
        name, [&content](int fd) { writeAll(fd, content); },
        [&](WordListFile &file) { return search(file, path.options); });
}

QStringList asList(const WordBuffer &words)
{
    QStringList out;
    for (size_t i = 0; i < words.size(); ++i)
        out << wordText(words[i]);
    return out;
}

// One result a line, readable in a failure's message.
std::string lines(const QStringList &list) { return list.join(u'\n').toStdString(); }

Text lowered(const QString &s) { return lowercase(toText(s)); }

struct PhraseCase
{
    QString phrase;
    size_t maxWords;
    size_t minLength;
    QStringList with;
};

QStringList phrasesOf(WordListFile &file, const PhraseCase &c, const TextCollator &collator, const ScanOptions &options,
                      size_t heldPairs = PhraseQuery().heldPairs)
{
    PhraseQuery query{lowered(c.phrase), c.maxWords, c.minLength, {}};
    query.heldPairs = heldPairs;
    std::erase(query.phrase, U' ');
    for (const QString &w : c.with)
        query.with.push_back(lowered(w));
    PhraseFinder finder(file, query, collator, options);
    QStringList out;
    finder.run([&](const std::vector<std::string_view> &words) {
        QStringList line;
        for (std::string_view w : words)
            line << wordText(w);
        out << line.join(u' ');
        return true;
    });
    return out;
}

class WordSearches : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QString::fromLatin1(GetParam()))); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(WordSearches, AgreeWithTheBruteForceReferences)
{
    const std::vector<std::pair<QString, size_t>> withinCases = {
        {"listen", 2}, {"retains?", 2}, {"a?", 1}, {"???", 1}, {QString::fromUtf8("caf\xC3\xA9?"), 3},
        {"a\tb", 1},   {"ABx,y", 1},
        // Two blanks with letters: a word may hold two characters the letters lack.
        {"ten??", 2},
    };
    const std::vector<PhraseCase> phraseCases = {
        {"silent", 3, 1, {}},
        {"listen inlets", 3, 2, {}},
        {"ab ba a", 3, 1, {}},
        {"a?b", 3, 1, {}},
        {QString::fromUtf8("caf\xC3\xA9 fac\xC3\xA9"), 2, 2, {}},
        {"??", 2, 1, {}},
        {"listen st", 3, 2, {"lets"}},
        {"enlist ab", 3, 1, {"BA", "qq?"}},
        {"a b a b", 4, 1, {}},
    };
    const TextCollator collator;
    TempFiles files;
    std::mt19937 rng(22);
    const std::vector<ReadPath> paths = readPaths();
    for (int round = 0; round < 40; ++round) {
        // Every other list plain text, up to a few blocks long.
        const bool plain = round % 2 == 1;
        const std::string content = generate(rng, std::uniform_int_distribution<int>(0, plain ? 30 : 12)(rng), plain);
        const std::string shown = "content \"" + content + "\"";
        const QStringList groups = reference::groups(content);
        std::vector<QStringList> within, phrases;
        for (const auto &[letters, minLength] : withinCases)
            within.push_back(reference::within(content, letters, minLength));
        for (const PhraseCase &c : phraseCases)
            phrases.push_back(reference::phrases(content, c.phrase, c.maxWords, c.minLength, c.with));
        for (const ReadPath &path : paths) {
            for (size_t i = 0; i < withinCases.size(); ++i) {
                const auto &[letters, minLength] = withinCases[i];
                const QStringList got = readAlong(path, files, content, [&](WordListFile &f, const ScanOptions &o) {
                    return asList(wordsWithin(f, {lowered(letters), minLength}, collator, o));
                });
                ASSERT_EQ(lines(got), lines(within[i]))
                    << "--within " << letters.toStdString() << ", " << path.name << ", " << shown;
            }
            const QStringList gotGroups = readAlong(path, files, content, [&](WordListFile &f, const ScanOptions &o) {
                const AnagramGroups sets(f, collator, o);
                QStringList out;
                for (size_t i = 0; i < sets.size(); ++i)
                    out << asList([&] {
                               WordBuffer b;
                               for (std::string_view w : sets.group(i))
                                   b.push_back(w);
                               return b;
                           }())
                               .join(u' ');
                return out;
            });
            ASSERT_EQ(lines(gotGroups), lines(groups)) << "--groups, " << path.name << ", " << shown;
            for (size_t i = 0; i < phraseCases.size(); ++i) {
                const QStringList got = readAlong(path, files, content, [&](WordListFile &f, const ScanOptions &o) {
                    return phrasesOf(f, phraseCases[i], collator, o);
                });
                ASSERT_EQ(lines(got), lines(phrases[i]))
                    << "--phrases " << phraseCases[i].phrase.toStdString() << ", " << path.name << ", " << shown;
            }
        }
    }
}

// Phrases of up to five words, where most branches of the search are cut
// before they are spelled out: a list of few letters, so that the words share
// their characters and a rest can fail to split in many ways; two rare
// letters (q, z), each in few words; anagrams; words that fit only twice
// over; a word that repeats another but for case.
TEST_P(WordSearches, PhrasesOfManyWordsAgreeWithTheBruteForceReference)
{
    const std::string content = "ab\nBA\nabc\ncab\nbad\ndab\nace\ncad\nbead\nabed\nbee\ncede\ndeed\naced\nbe\n"
                                "ed\nde\nad\naa\nee\nabcde\nzed\nadz\nqua\nquad\nAb\ne\nbed\nebb\nadd\ndad\ncee\n"
                                "dec\nbabe\ndada\naba\n";
    const std::vector<PhraseCase> cases = {
        // Words used two and three times.
        {"abcde abcde", 4, 1, {}},
        {"ab ab ab", 3, 2, {}},
        {"aabbccddee", 4, 2, {}},
        // Rare letters: the search branches on them first.
        {"zed adz bead cab", 5, 2, {}},
        {"quad zed bead", 4, 2, {}},
        // Blanks: a rest of blanks alone, and blanks beside rare letters.
        {"abcde?abcd", 4, 2, {}},
        {"z??????", 4, 2, {}},
        {"??????", 3, 2, {}},
        // --with takes words out first; the rest splits into the others.
        {"abcde abcde", 5, 1, {"ed"}},
        {"quad bead deed", 5, 2, {"dee", "qu"}},
        // As many --with words as words a phrase may have: they use up the
        // whole phrase, or leave a rest that no word may take.
        {"abcde abcde", 2, 1, {"abcde", "ABCDE"}},
        {"ab ed", 2, 1, {"ed", "ab"}},
        {"qq zz", 2, 1, {"zz", "qq"}},
        {"abcde abcde", 3, 1, {"abcde", "abcde"}},
        {"ab ed ad", 2, 1, {"ab", "ed"}},
        {"ab ed", 1, 1, {"ab", "ed"}},
        // A --with word that is not in the list, sorting just before a word
        // of the phrase (bd before be), just after one (bee before bef), and
        // before and after every word.
        {"bd be", 2, 1, {"bd"}},
        {"bd be ad", 3, 1, {"bd"}},
        {"bef bee", 2, 1, {"bef"}},
        {"a0 ab", 2, 1, {"a0"}},
        {"zzz ab", 2, 1, {"zzz"}},
        // A rare letter in long rests.
        {"abcdeabcdez", 4, 2, {}},
        {"aabbccddeez", 4, 2, {}},
    };
    const TextCollator collator;
    TempFiles files;
    WordListFile file(files.write("list.txt", content));
    for (const PhraseCase &c : cases) {
        const QStringList expected = reference::phrases(content, c.phrase, c.maxWords, c.minLength, c.with);
        // The last two words are held a few pairs at a time too: each slice
        // found again after the one before, in order, none twice.
        for (size_t held : {size_t(1), size_t(2), size_t(5), PhraseQuery().heldPairs}) {
            ASSERT_EQ(lines(phrasesOf(file, c, collator, {}, held)), lines(expected))
                << "--phrases " << c.phrase.toStdString() << " --max-words " << c.maxWords << " --min-length "
                << c.minLength << " with " << c.with.join(u',').toStdString() << ", " << held << " pairs held";
        }
    }
}

// Blanks stand for characters of any number of kinds: a list of more
// different characters than a phrase key has room for, one each (a CJK
// character beside an a or a b), and words of them with the phrase's. Never
// for a control character, the phrase's own or another.
TEST_P(WordSearches, PhrasesWithBlanksOnListsOfManyCharacters)
{
    std::string content = "ab\nba\naab\nb\na\na\x01\nb\x01" "a\n\x02\x02\n";
    for (char32_t c = 0x4E00; c < 0x4E00 + 90; ++c) {
        std::string cjk;
        appendUtf8(c, cjk);
        content += (c % 2 ? "a" : "b") + cjk + "\n" + cjk + "\n";
    }
    const std::vector<PhraseCase> cases = {
        {"a?", 2, 1, {}},
        {"ab?", 3, 1, {}},
        {"a??", 2, 1, {}},
        {"ab???", 2, 1, {}},
        {"????", 2, 1, {}},
        {"ab??", 3, 2, {"ba"}},
        {QString::fromLatin1("a\x01?"), 2, 1, {}},
    };
    const TextCollator collator;
    TempFiles files;
    WordListFile file(files.write("list.txt", content));
    for (const PhraseCase &c : cases) {
        const QStringList expected = reference::phrases(content, c.phrase, c.maxWords, c.minLength, c.with);
        ASSERT_FALSE(expected.isEmpty()) << c.phrase.toStdString();
        ASSERT_EQ(lines(phrasesOf(file, c, collator, {}, 3)), lines(expected))
            << "--phrases " << c.phrase.toStdString() << " --max-words " << c.maxWords << " --min-length "
            << c.minLength << " with " << c.with.join(u',').toStdString();
    }
}

// A phrase of as many words as a search goes deep: every word used, each a
// level of the search; one more is refused at once.
TEST(Phrases, AsManyWordsAsTheSearchGoesDeep)
{
    TempFiles files;
    WordListFile file(files.write("list.txt", "a\n"));
    const TextCollator collator;
    const size_t most = PhraseQuery::kMostWords;
    size_t seen = 0;
    PhraseFinder(file, PhraseQuery{Text(most, U'a'), most, 1, {}}, collator)
        .run([&](const std::vector<std::string_view> &words) {
            EXPECT_EQ(words.size(), most);
            return ++seen > 0;
        });
    EXPECT_EQ(seen, 1u);
    EXPECT_THROW(PhraseFinder(file, PhraseQuery{Text(most + 1, U'a'), most + 1, 1, {}}, collator), SearchError);
}

// Letters beyond Latin-1, as many different ones as fill the table that
// numbers them up to its growth points and one more: words of them, and words
// holding one character that is not among them, which the table must answer
// "no" for. A search that never ends fails rather than hanging the tests.
TEST_P(WordSearches, LettersAtTheTablesGrowthPoints)
{
    const TextCollator collator;
    TempFiles files;
    for (const int distinct : {8, 9, 16, 17, 32, 33, 64, 65}) {
        // Hiragana, which has no case: the letters, and characters past them.
        QString letters;
        for (int i = 0; i < distinct; ++i)
            letters += QChar(char16_t(0x3041 + i));
        std::string content;
        for (int i = 0; i + 3 <= distinct; i += 3)
            content += letters.mid(i, 3).toStdString() + "\n";
        for (int i = 0; i < 8; ++i) {
            const QString other(QChar(char16_t(0x3041 + distinct + i)));
            content += (letters.mid(i % distinct, 1) + other).toStdString() + "\n";
            content += (other + letters.mid(0, 2)).toStdString() + "\n";
        }
        content += letters.toStdString() + "\n";
        const QStringList expected = reference::within(content, letters, 2);
        WordListFile file(files.write("list.txt", content));
        const QStringList got = endsWithin(60, "--within", [&] {
            return asList(wordsWithin(file, {lowered(letters), 2}, collator));
        });
        EXPECT_EQ(lines(got), lines(expected)) << distinct << " different letters";
        EXPECT_TRUE(got.contains(letters)) << distinct << " different letters";
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, WordSearches, ::testing::Values("C", "de_DE"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// The anagram sets, one a line, their words separated by spaces.
QStringList setLines(const AnagramGroups &sets)
{
    QStringList out;
    for (size_t i = 0; i < sets.size(); ++i) {
        QStringList set;
        for (std::string_view w : sets.group(i))
            set << wordText(w);
        out << set.join(u' ');
    }
    return out;
}

// A list long enough that the sets' hashes are made on two threads: every
// string of 3 to 5 letters from a to h, in an order that is not the sets'.
TEST(Groups, LongListsAgreeWithSortedKeys)
{
    std::string content;
    std::mt19937 rng(5);
    std::vector<std::string> words;
    for (int length = 3; length <= 5; ++length) {
        std::string w(static_cast<size_t>(length), 'a');
        for (;;) {
            words.push_back(w);
            size_t i = 0;
            while (i < w.size() && w[i] == 'h')
                w[i++] = 'a';
            if (i == w.size())
                break;
            ++w[i];
        }
    }
    std::shuffle(words.begin(), words.end(), rng);
    for (const std::string &w : words)
        content += w + "\n";
    ASSERT_GT(words.size(), 32768u);
    // The sets by their keys, in the results' order of their words.
    std::map<std::string, QStringList> byKey;
    QStringList firsts;
    for (const QString &w : reference::allWords(content)) {
        std::string key = w.toStdString();
        std::sort(key.begin(), key.end());
        QStringList &set = byKey[key];
        if (set.isEmpty())
            firsts << w;
        set << w;
    }
    QStringList expected;
    for (const QString &first : firsts) {
        std::string key = first.toStdString();
        std::sort(key.begin(), key.end());
        if (byKey[key].size() > 1)
            expected << byKey[key].join(u' ');
    }
    TempFiles files;
    WordListFile file(files.write("list.txt", content));
    const QStringList got = setLines(AnagramGroups(file, TextCollator()));
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(lines(got), lines(expected));
}

// Two words that are not anagrams but whose hashes agree in the bits the
// sets are first told apart by (found by a search for such a pair): each is
// set apart by its own characters, alone or beside its own anagram.
TEST(Groups, WordsWhoseHashesAgreeByChanceAreSetApart)
{
    const TextCollator collator;
    TempFiles files;
    const std::vector<std::pair<std::string, QStringList>> cases = {
        {"hoprszz\nadhiqtv\n", {}},
        {"hoprszz\nzzsroph\nadhiqtv\n", {"hoprszz zzsroph"}},
        {"hoprszz\nzzsroph\nadhiqtv\nvtqihda\n", {"adhiqtv vtqihda", "hoprszz zzsroph"}},
    };
    for (const auto &[content, expected] : cases) {
        ASSERT_EQ(lines(reference::groups(content)), lines(expected));
        WordListFile file(files.write("list.txt", content));
        const QStringList got = setLines(AnagramGroups(file, collator));
        EXPECT_EQ(lines(got), lines(expected)) << content;
    }
}

// Every word of two letters a to z, one a line: phrases without end.
std::string everyTwoLetterWord()
{
    std::string content;
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b)
            content += std::string{a, b} + "\n";
    return content;
}

// The phrases come in batches: a reader that stops after the first gets no more.
TEST(Phrases, StopWhenTheReaderHasEnough)
{
    TempFiles files;
    WordListFile file(files.write("list.txt", everyTwoLetterWord()));
    const TextCollator collator;
    PhraseFinder finder(file, PhraseQuery{U"abcdefgh", 4, 2, {}}, collator);
    size_t seen = 0;
    finder.run([&](const std::vector<std::string_view> &words) {
        EXPECT_EQ(words.size(), 4u);
        return ++seen < 3;
    });
    EXPECT_EQ(seen, 3u);
}

// The search asks whether to go on also between phrases, and ends when told no.
TEST(Phrases, StopWhenAskedBetweenPhrases)
{
    TempFiles files;
    WordListFile file(files.write("list.txt", everyTwoLetterWord()));
    const TextCollator collator;
    const PhraseQuery query{U"abcdefghijkl", 6, 2, {}};
    size_t all = 0;
    PhraseFinder(file, query, collator).run([&](const std::vector<std::string_view> &) { return ++all > 0; });
    size_t seen = 0, asked = 0;
    PhraseFinder(file, query, collator)
        .run([&](const std::vector<std::string_view> &) { return ++seen > 0; }, [&] { return ++asked < 2; });
    EXPECT_EQ(asked, 2u);
    EXPECT_GT(seen, 0u);
    EXPECT_LT(seen, all);
}

// Each run is a pass of its own over the one index: a pass its reader
// stopped leaves nothing behind for the next.
TEST(Phrases, EachRunHandsEveryPhraseAgain)
{
    TempFiles files;
    WordListFile file(files.write("list.txt", everyTwoLetterWord()));
    const TextCollator collator;
    PhraseFinder finder(file, PhraseQuery{U"abcdefghij", 5, 2, {U"ab"}}, collator);
    auto run = [&](size_t most) {
        std::vector<std::string> out;
        finder.run([&](const std::vector<std::string_view> &words) {
            std::string line;
            for (std::string_view w : words)
                line += std::string(w) + ' ';
            out.push_back(line);
            return out.size() < most;
        });
        return out;
    };
    const std::vector<std::string> first = run(5), all = run(SIZE_MAX), again = run(SIZE_MAX);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_GT(all.size(), first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), all.begin()));
    EXPECT_EQ(again, all);
}

// The progress a run tells its caller only rises, from 0, and stays told once the run is over.
TEST(Phrases, ProgressRisesAndStaysAfterTheRun)
{
    TempFiles files;
    WordListFile file(files.write("list.txt", everyTwoLetterWord()));
    const TextCollator collator;
    PhraseFinder finder(file, PhraseQuery{U"abcdefghijkl", 6, 2, {}}, collator);
    EXPECT_EQ(finder.progress(), 0.0);
    std::vector<double> seen;
    finder.run([](const std::vector<std::string_view> &) { return true; },
               [&] {
                   seen.push_back(finder.progress());
                   return true;
               });
    ASSERT_GT(seen.size(), 2u);
    EXPECT_EQ(seen.front(), 0.0);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.back(), 0.0);
    EXPECT_GE(finder.progress(), seen.back());
    EXPECT_LE(finder.progress(), 1.0);
}

// A key holds a count of each of the phrase's characters in two integers: as
// many different characters as fill both are taken, one more is refused.
TEST(Phrases, AsManyDifferentCharactersAsTheKeysHold)
{
    TempFiles files;
    const TextCollator collator;
    for (const size_t n : {size_t(64), size_t(65)}) {
        Text first, second;
        for (size_t i = 0; i < n; ++i)
            (i < n / 2 ? first : second) += static_cast<char32_t>(0x4E00 + i);
        WordListFile file(files.write("list.txt", utf8(first) + "\n" + utf8(second) + "\n"));
        const PhraseQuery query{first + second, 2, 1, {}};
        if (n > 64) {
            EXPECT_THROW(PhraseFinder(file, query, collator), SearchError);
            continue;
        }
        size_t found = 0;
        PhraseFinder(file, query, collator).run([&](const std::vector<std::string_view> &words) {
            EXPECT_EQ(words.size(), 2u);
            return ++found > 0;
        });
        EXPECT_EQ(found, 1u);
    }
}

// Whether the phrase can be split into `n` words at or after `minRank`
// (repeats allowed), word by word over every choice.
bool splitsByBruteForce(const SortedWords &words, std::string rest, size_t n, size_t minRank)
{
    if (n == 0)
        return rest.empty();
    for (size_t i = minRank; i < words.size(); ++i) {
        std::string left = rest;
        bool fits = true;
        for (char c : words[i]) {
            const size_t at = left.find(c);
            fits = fits && at != std::string::npos;
            if (fits)
                left.erase(at, 1);
        }
        if (fits && splitsByBruteForce(words, left, n - 1, i))
            return true;
    }
    return false;
}

// What the splits learnt of the phrase at one first rank never changes their
// answer at the next rank down or up: each pair of neighbours asked in turn.
TEST(Phrases, SplitsAnswerAlikeWhateverTheyLearntBefore)
{
    const TextCollator collator;
    WordBuffer list;
    for (const char *w : {"a", "b", "ab", "ba", "abc", "cd", "dc", "def", "e", "ef", "f", "fe"})
        list.push_back(w);
    const SortedWords words = collator.sortedUnique(std::move(list));
    const PhraseQuery query{U"abcdef", 4, 1, {}};
    const PhraseIndex index(words, query);
    const std::function<bool()> always;
    PhrasePace pace(always);
    size_t yes = 0;
    for (size_t n = 1; n <= 4; ++n) {
        for (size_t rank = 0; rank < words.size(); ++rank) {
            PhraseSplits splits(index, pace, query.minLength);
            for (const size_t minRank : {rank + 1, rank, rank + 1}) {
                const bool expected = splitsByBruteForce(words, "abcdef", n, minRank);
                yes += expected;
                EXPECT_EQ(splits.splits(index.start(), n, static_cast<uint32_t>(minRank)), expected)
                    << n << " words from rank " << minRank << " after rank " << rank + 1;
            }
        }
    }
    EXPECT_GT(yes, 0u);
}

TEST(Phrases, WithWordsThatDoNotFit)
{
    EXPECT_EQ(withWordNotFitting({U"listen", 3, 2, {U"list", U"en"}}), std::nullopt);
    EXPECT_EQ(withWordNotFitting({U"listen", 3, 2, {U"list", U"ten"}}), std::optional<size_t>(1));
    // A blank takes any character but a control character.
    EXPECT_EQ(withWordNotFitting({U"listen?", 3, 2, {U"lists"}}), std::nullopt);
    EXPECT_EQ(withWordNotFitting({U"listen?", 3, 2, {U"list\t"}}), std::optional<size_t>(0));
}

} // namespace
