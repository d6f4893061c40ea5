// The search the window and --find run: its sorted results handed to a sink, the
// sink ending it, and the throttle that lets the window breathe meanwhile.
#include "searchfile.h"
#include "testutil.h"
#include "throttle.h"
#include "wordlist.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvella;
using namespace quorvella::test;

namespace {

// Records what the search hands on and asks.
class RecordingSink : public ResultSink
{
public:
    QStringList calls;
    QStringList lines;
    // Whether the sorted list is taken whole, or word by word as by default.
    bool whole = true;
    // carryOn says no once it has been asked this often (-1: never), and take
    // once it has taken this many results.
    int carryOnsAllowed = -1;
    int takesAllowed = -1;
    bool leave = false;
    int carryOns = 0;

    bool take(std::span<const std::string_view> words) override
    {
        QStringList parts;
        for (const std::string_view w : words)
            parts << wordText(w);
        lines << parts.join(u' ');
        return takesAllowed < 0 || lines.size() < takesAllowed;
    }
    bool takeSorted(SortedWords words) override
    {
        calls << QStringLiteral("sorted %1").arg(words.size());
        if (!whole)
            return ResultSink::takeSorted(std::move(words));
        lines = toQStringList(words);
        return true;
    }
    bool carryOn() override { return carryOnsAllowed < 0 || ++carryOns <= carryOnsAllowed; }
    bool leaveStream() const override { return leave; }
};

TEST(FindWords, HandsTheSortedResultsOnOnceAndWhole)
{
    TempFiles files;
    const QString path = files.write("dict.txt", "Silent\nlisten\nSILENT\ntinsel\nother\nenlist\n");
    RecordingSink sink;
    findWords(path, "Listen", TextCollator(), sink);
    EXPECT_EQ(sink.calls, QStringList({"sorted 4"}));
    EXPECT_EQ(sink.lines, QStringList({"enlist", "listen", "silent", "tinsel"}));
}

// By default the sorted list is taken word by word, in order, until the sink wants no more.
TEST(FindWords, WordByWordUntilTheSinkHasEnough)
{
    TempFiles files;
    const QString path = files.write("dict.txt", "Silent\nlisten\ntinsel\nenlist\n");
    RecordingSink all, two;
    all.whole = two.whole = false;
    two.takesAllowed = 2;
    findWords(path, "listen", TextCollator(), all);
    findWords(path, "listen", TextCollator(), two);
    EXPECT_EQ(all.lines, QStringList({"enlist", "listen", "silent", "tinsel"}));
    EXPECT_EQ(two.lines, QStringList({"enlist", "listen"}));
}

TEST(FindWords, MissingFileReportsAndHandsNothingOn)
{
    TempFiles files;
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(files.path("")));
    RecordingSink sink;
    try {
        findWords("missing.txt", "word", TextCollator(), sink);
        ADD_FAILURE() << "no error";
    } catch (const SearchError &e) {
        EXPECT_EQ(
            e.text(),
            QStringLiteral("Cannot open file \"%1/missing.txt\". No such file or directory").arg(QDir::currentPath()));
    }
    QDir::setCurrent(saved);
    EXPECT_TRUE(sink.calls.isEmpty());
    EXPECT_TRUE(sink.lines.isEmpty());
}

// A FIFO whose writer holds it open without writing more: the search waits
// for it, asking the sink meanwhile, until the sink ends it. A file is read
// to its end whatever leaveStream says.
TEST(FindWords, TheSinkEndsAStreamThatKeepsItWaiting)
{
    TempFiles files;
    const QString fifo = files.path("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_TRUE(writeAll(writer, "listen\nsilent\n"));
    RecordingSink stops, leaves;
    stops.carryOnsAllowed = 3;
    leaves.leave = true;
    for (RecordingSink *sink : {&stops, &leaves}) {
        endsWithin(60, "a stream search its sink stopped", [&] {
            EXPECT_THROW(findWords(fifo, "listen", TextCollator(), *sink), SearchCancelled);
            return 0;
        });
        EXPECT_TRUE(sink->lines.isEmpty());
    }
    EXPECT_EQ(stops.carryOns, 4) << "asked once more after it said no";
    ::close(writer);
    RecordingSink fileSink;
    fileSink.leave = true;
    findWords(files.write("list.txt", "silent\n"), "listen", TextCollator(), fileSink);
    EXPECT_EQ(fileSink.lines, QStringList({"silent"}));
}

struct ResultCase
{
    const char *name;
    std::string content;
    QString typed;
    QStringList results;
};

void PrintTo(const ResultCase &c, std::ostream *os) { *os << c.name; }

class SearchResults : public ::testing::TestWithParam<ResultCase>
{
};

TEST_P(SearchResults, ListsMatchesSortedOnce)
{
    TempFiles files;
    const ResultCase &c = GetParam();
    EXPECT_EQ(toQStringList(searchWordList(files.write("list.txt", c.content), c.typed, TextCollator())), c.results);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchResults,
    ::testing::Values(
        ResultCase{"empty_word_matches_nothing", "a\n\nb c\n", "", {}},
        ResultCase{"lowercased_both_sides", "Silent\n", "LISTEN", {"silent"}},
        ResultCase{"repeats_once", "tinsel\nTinsel\nTINSEL tinsel\n", "listen", {"tinsel"}},
        ResultCase{"sorted_whatever_file_order",
                   "silent\nenlist\ntinsel\ninlets\n",
                   "listen",
                   {"enlist", "inlets", "silent", "tinsel"}},
        ResultCase{"wildcards", "iodizers\nodorizes\nzeroed\n", "zerosd??", {"iodizers", "odorizes"}},
        ResultCase{"words_within_lines", "The silent, tinsel; listen.\n", "listen", {"listen", "silent", "tinsel"}},
        ResultCase{"western_text",
                   "caf\xC9\n\xC9"
                   "fac\n",
                   QString::fromUtf8("caf\xC3\xA9"),
                   {QString::fromUtf8("caf\xC3\xA9"),
                    QString::fromUtf8("\xC3\xA9"
                                      "fac")}},
        ResultCase{"no_match_empty", "abc\n", "xyz", {}},
        // Inside the file U+FEFF is a character like any other, kept in the word.
        ResultCase{"word_beginning_with_feff",
                   "ab\n\xEF\xBB\xBF"
                   "ba\n",
                   "???",
                   {QChar(0xFEFF) + QString("ba")}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(YieldThrottleTest, YieldsOnlyAfterTheInterval)
{
    int yields = 0;
    YieldThrottle throttle([&] { ++yields; });
    for (uint32_t i = 0; i + 1 < YieldThrottle::kTicksPerClockRead; ++i)
        throttle.tick();
    EXPECT_EQ(yields, 0) << "the clock is not read before enough ticks";
    const auto deadline = YieldThrottle::Clock::now() + std::chrono::seconds(5);
    while (yields == 0 && YieldThrottle::Clock::now() < deadline)
        throttle.tick();
    EXPECT_EQ(yields, 1);
}

} // namespace
