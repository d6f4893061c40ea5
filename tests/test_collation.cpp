// The order and the repeats of the listed words: the locale's collation, then
// code points; words equal after case folding listed once; large sorts.
#include "collation.h"
#include "reference.h"
#include "searchfile.h"
#include "testutil.h"

#include <QLocale>
#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <stdexcept>
#include <tuple>

using namespace quorvella;
using namespace quorvella::test;

namespace {

TEST(Collation, LocaleOrderThenCodePoints)
{
    TempFiles files;
    QLocale::setDefault(QLocale("en_US"));
    // Accented letters sort with their base letter in a real locale.
    EXPECT_EQ(toQStringList(searchWordList(files.write("a.txt",
                                                       "f\neclair\n\xC3\xA9"
                                                       "clair\nz\n"),
                                           "??????", TextCollator())),
              QStringList({"eclair",
                           QString::fromUtf8("\xC3\xA9"
                                             "clair")}));
    // The collation ignores control characters; words it finds equal are all
    // listed, by code points, whichever came first in the file.
    const std::string first = "x a\x01"
                              "b y\n";
    const std::string second = "x ab\x01 y\n";
    const QStringList both = {"a\x01"
                              "b",
                              "ab\x01"};
    EXPECT_EQ(toQStringList(searchWordList(files.write("b.txt", first + second), "ab\x01", TextCollator())), both);
    EXPECT_EQ(toQStringList(searchWordList(files.write("c.txt", second + first), "ab\x01", TextCollator())), both);
    // Full-width and mathematical forms are equal to the collation.
    EXPECT_EQ(toQStringList(
                  searchWordList(files.write("d.txt", "\xF0\x9D\x90\xA5\xF0\x9D\x90\xA2 \xEF\xBD\x8C\xEF\xBD\x89 li\n"),
                                 "??", TextCollator())),
              QStringList({"li", "\xEF\xBD\x8C\xEF\xBD\x89", "\xF0\x9D\x90\xA5\xF0\x9D\x90\xA2"}));
    QLocale::setDefault(QLocale::c());
}

// Without a locale's collation the order is that of code points, the
// supplementary planes after U+FFFF, whether the core sorts or the window does.
TEST(Collation, CLocaleOrdersByCodePoint)
{
    TempFiles files;
    QLocale::setDefault(QLocale::c());
    const TextCollator collator;
    // U+1F600, U+FF41, U+E000, z, U+10400 (folds to U+10428), Z
    const QStringList got = toQStringList(searchWordList(
        files.write("a.txt", "\xF0\x9F\x98\x80 \xEF\xBD\x81 \xEE\x80\x80 z \xF0\x90\x90\x80 Z\n"), "?", collator));
    const QStringList expected = {"z", QString::fromUtf8("\xEE\x80\x80"), QString::fromUtf8("\xEF\xBD\x81"),
                                  QString::fromUtf8("\xF0\x90\x90\xA8"), QString::fromUtf8("\xF0\x9F\x98\x80")};
    EXPECT_EQ(got, expected);
    for (qsizetype i = 1; i < expected.size(); ++i) {
        EXPECT_TRUE(collator.lessThan(expected[i - 1], expected[i])) << i;
        EXPECT_FALSE(collator.lessThan(expected[i], expected[i - 1])) << i;
    }
    // Case folding still decides what is equal, beyond U+FFFF too.
    EXPECT_EQ(collator.compare(QString::fromUtf8("\xF0\x90\x90\x80"), QString::fromUtf8("\xF0\x90\x90\xA8")), 0);
}

// The C locale orders words holding DEL, most of them ASCII through and
// through, beside words that share their beginning and go on beyond ASCII: by
// code point whichever way each word's key is made, with the shared part
// shorter and longer than a sort key's first eight bytes.
TEST(Collation, CLocaleOrdersDelBesideWordsBeyondAscii)
{
    QLocale::setDefault(QLocale::c());
    const TextCollator collator;
    const std::vector<std::string> ends = {
        "\x7f",
        "\x7fz",
        "\x7f\x7f",
        "\x7f"
        "a\xC3\xA9",
        "\x7f\x01\xC3\xA9",
        "\x7f\xC2\x80",
        "~",
        "~\xC3\xA9",
        "\xC2\x80",
        "\xC3\xA9",
        "\xC3\xA9\x7f",
        "z",
        "Z\x7f"
        "b",
        "\xF0\x9F\x98\x80",
    };
    for (const std::string prefix : {"", "ab", "abcdefg", "abcdefgh", "abcdefghi"}) {
        WordBuffer words;
        std::vector<std::u32string> byCodePoint;
        for (const std::string &end : ends) {
            const std::string w = prefix + end;
            words.push_back(w);
            const QList<uint> folded = QString::fromStdString(w).toCaseFolded().toUcs4();
            byCodePoint.emplace_back(folded.begin(), folded.end());
        }
        std::sort(byCodePoint.begin(), byCodePoint.end());
        QStringList expected;
        for (const std::u32string &w : byCodePoint)
            expected << QString::fromUcs4(w.data(), static_cast<qsizetype>(w.size()));
        QStringList got;
        for (const QString &w : toQStringList(collator.sortedUnique(std::move(words))))
            got << w.toCaseFolded();
        EXPECT_EQ(got, expected) << "prefix \"" << prefix << "\"";
        for (qsizetype i = 1; i < expected.size(); ++i)
            EXPECT_TRUE(collator.lessThan(expected[i - 1], expected[i])) << prefix << ", " << i;
    }
}

// Words are repeats when equal after case folding, never merely because the
// collation finds them equal: under every locale each different word is listed.
struct RepeatCase
{
    const char *name;
    std::string content;
    QString typed;
    QStringList results; // in any order
};

void PrintTo(const RepeatCase &c, std::ostream *os) { *os << c.name; }

class CollationRepeats : public ::testing::TestWithParam<std::tuple<std::string, RepeatCase>>
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QString::fromStdString(std::get<0>(GetParam())))); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(CollationRepeats, EveryDifferentWordListedOnce)
{
    const RepeatCase &c = std::get<1>(GetParam());
    TempFiles files;
    const TextCollator collator;
    const QStringList got = toQStringList(searchWordList(files.write("list.txt", c.content), c.typed, collator));
    QStringList expected = c.results;
    std::sort(expected.begin(), expected.end(),
              [&](const QString &a, const QString &b) { return collator.lessThan(a, b); });
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got, reference::search(c.content, c.typed));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CollationRepeats,
    ::testing::Combine(
        ::testing::Values(std::string("C"), std::string("en_US"), std::string("ja_JP")),
        ::testing::Values(
            RepeatCase{"kana",
                       "\xE3\x81\x8B\xE3\x81\x9F\xE3\x81\xAA \xE3\x82\xAB\xE3\x82\xBF\xE3\x83\x8A "
                       "\xE3\x81\x8B\xE3\x81\x9F\xE3\x81\xAA\n",
                       "???",
                       {"\xE3\x81\x8B\xE3\x81\x9F\xE3\x81\xAA", "\xE3\x82\xAB\xE3\x82\xBF\xE3\x83\x8A"}},
            // ASCII, full-width capitals (lowercased to full-width small
            // letters, then repeated), mathematical bold.
            RepeatCase{
                "widths",
                "listen \xEF\xBC\xAC\xEF\xBC\xA9\xEF\xBC\xB3\xEF\xBC\xB4\xEF\xBC\xA5\xEF\xBC\xAE "
                "\xF0\x9D\x90\xA5\xF0\x9D\x90\xA2\xF0\x9D\x90\xAC\xF0\x9D\x90\xAD\xF0\x9D\x90\x9E\xF0\x9D\x90\xA7 "
                "LISTEN \xEF\xBD\x8C\xEF\xBD\x89\xEF\xBD\x93\xEF\xBD\x94\xEF\xBD\x85\xEF\xBD\x8E\n",
                "??????",
                {"listen", "\xEF\xBD\x8C\xEF\xBD\x89\xEF\xBD\x93\xEF\xBD\x94\xEF\xBD\x85\xEF\xBD\x8E",
                 "\xF0\x9D\x90\xA5\xF0\x9D\x90\xA2\xF0\x9D\x90\xAC\xF0\x9D\x90\xAD\xF0\x9D\x90\x9E\xF0\x9D\x90\xA7"}},
            RepeatCase{"control_character",
                       "a\x01"
                       "b ab\x01 \x01"
                       "ab BA\x01 ab\x01 x\n",
                       "ab\x01",
                       {"a\x01"
                        "b",
                        "ab\x01",
                        "\x01"
                        "ab",
                        "ba\x01"}},
            RepeatCase{"soft_hyphen",
                       "lis\xC2\xADten list\xC2\xAD"
                       "en LIS\xC2\xADTEN\n",
                       "listen\xC2\xAD",
                       {"lis\xC2\xADten",
                        "list\xC2\xAD"
                        "en"}},
            // Final and medial sigma fold together; the first in the file stays.
            RepeatCase{"final_sigma_first",
                       "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82 \xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 "
                       "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83\n",
                       "????",
                       {"\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"}},
            RepeatCase{"medial_sigma_first",
                       "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 \xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82\n",
                       "????",
                       {"\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83"}},
            // Micro sign and mu: only the first folding changes.
            RepeatCase{"micro_sign", "\xC2\xB5m \xCE\xBCm\n", "??", {"\xC2\xB5m"}},
            RepeatCase{"mu_first", "\xCE\xBCm \xC2\xB5m\n", "??", {"\xCE\xBCm"}},
            // Long s and final sigma: folding changes both words.
            RepeatCase{"both_folded", "x\xC5\xBF\xCF\x82 xs\xCF\x82 xs\xCF\x83\n", "???", {"x\xC5\xBF\xCF\x82"}},
            RepeatCase{"case_variants", "Tinsel TINSEL tinsel silent\n", "listen", {"tinsel", "silent"}})),
    [](const auto &info) { return std::get<0>(info.param) + "_" + std::get<1>(info.param).name; });

// `count` different words of 8 letters, in no order.
WordBuffer differentWords(size_t count)
{
    WordBuffer words;
    constexpr uint64_t kSpace = 208827064576; // 26^8: different numbers give different words
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t x = (i * 1000000007 + 12345) % kSpace;
        char w[8];
        for (char &c : w) {
            c = static_cast<char>('a' + x % 26);
            x /= 26;
        }
        words.push_back(std::string_view(w, 8));
    }
    return words;
}

// Sorting millions of results runs beside the caller, which keeps yielding.
TEST(SortedUnique, YieldsThroughoutALargeSort)
{
    QLocale::setDefault(QLocale("en_US"));
    const TextCollator collator;
    const size_t count = 2000000;
    WordBuffer words = differentWords(count);
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    Clock::duration longest{};
    int yields = 0;
    const SortedWords sorted = collator.sortedUnique(std::move(words), [&] {
        longest = std::max(longest, Clock::now() - last);
        last = Clock::now();
        ++yields;
    });
    longest = std::max(longest, Clock::now() - last);
    QLocale::setDefault(QLocale::c());

    ASSERT_EQ(sorted.size(), count);
    for (size_t i = 1; i < count; ++i)
        ASSERT_LT(sorted[i - 1], sorted[i]) << "at " << i;
    EXPECT_GT(yields, 0);
    // Generous for a busy machine; sorting on the caller's thread holds it for the whole sort.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(), 200);
}

// A yield that throws ends the call with its exception, once the sort beside
// it (which reads the call's own words) has stopped: under the sanitizers a
// sort left running would read freed memory.
TEST(SortedUnique, AYieldThatThrowsWaitsForTheSort)
{
    const TextCollator collator;
    // Millions of words: the sort outlasts the first wait on any machine.
    WordBuffer words = differentWords(2000000);
    int yields = 0;
    EXPECT_THROW(collator.sortedUnique(std::move(words),
                                       [&] {
                                           ++yields;
                                           throw std::runtime_error("stop");
                                       }),
                 std::runtime_error);
    EXPECT_EQ(yields, 1);
}

// The sort also drops exact repeats, so word lists gathered in pieces (each
// piece without repeats of its own) may be handed over simply joined.
TEST(SortedUnique, ExactRepeatsAreListedOnce)
{
    const TextCollator collator;
    WordBuffer small;
    for (const char *w : {"tinsel", "silent", "\xCF\x82", "tinsel", "\xCF\x83", "silent", "\xCF\x82"})
        small.push_back(w);
    EXPECT_EQ(toQStringList(collator.sortedUnique(std::move(small))),
              QStringList({"silent", "tinsel", QString::fromUtf8("\xCF\x82")}));

    // Enough words for two sorting threads; every word in both halves.
    WordBuffer twice;
    const int count = 50000;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < count; ++i)
            twice.push_back(QByteArray::number(i * 7 % count).toStdString());
    }
    const SortedWords sorted = collator.sortedUnique(std::move(twice));
    ASSERT_EQ(sorted.size(), size_t(count));
    for (size_t i = 1; i < sorted.size(); ++i)
        ASSERT_LT(sorted[i - 1], sorted[i]) << "at " << i;
}

// Enough words for two sorting threads, many of them alike in their first
// eight bytes or shorter than that, in the order the window's list keeps.
TEST(SortedUnique, ManyWordsInTheCollatorsOrder)
{
    const std::vector<std::string> letters = {"a", "b", "\xC3\xA9", "-", "z"};
    for (const char *locale : {"C", "en_US"}) {
        SCOPED_TRACE(locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        const TextCollator collator;
        std::mt19937 rng(5);
        WordBuffer words;
        std::set<std::string> distinct;
        while (words.size() < 40000) {
            std::string w = rng() % 2 ? "abab-ab" : "";
            const size_t n = 1 + rng() % 9;
            for (size_t i = 0; i < n; ++i)
                w += letters[rng() % letters.size()];
            words.push_back(w);
            distinct.insert(w);
        }
        QStringList expected;
        for (const std::string &w : distinct)
            expected << QString::fromStdString(w);
        std::sort(expected.begin(), expected.end(),
                  [&](const QString &a, const QString &b) { return collator.lessThan(a, b); });
        EXPECT_EQ(toQStringList(collator.sortedUnique(std::move(words))), expected);
    }
    QLocale::setDefault(QLocale::c());
}

} // namespace
