// The search the window runs: its steps on the window, its sorted results, and
// the throttle that lets the window breathe meanwhile.
#include "searchfile.h"
#include "testutil.h"
#include "throttle.h"
#include "wordlist.h"

#include <QDir>
#include <QLocale>
#include <chrono>

using namespace quorvella;
using namespace quorvella::test;

namespace {

// Records every call the search makes on the window.
class FakeWindow : public SearchWindow
{
public:
    QString text;
    QStringList calls;
    QStringList lines{"old line"};
    bool inputsEnabled = true;

    QString editText() const override { return text; }
    void EnableInputs(bool flag) override
    {
        inputsEnabled = flag;
        calls << QStringLiteral("EnableInputs(%1)").arg(flag ? "true" : "false");
    }
    void setCaption(const QString &caption) override { calls << "caption " + caption; }
    void clearList() override
    {
        lines.clear();
        calls << "clear";
    }
    void setListSorted() override { calls << "sorted"; }
    void setListLines(SortedWords l) override
    {
        lines = toQStringList(l);
        calls << QStringLiteral("lines %1").arg(l.size());
    }
    void processEvents() override { }
};

TEST(SearchFile, RunsItsStepsInOrder)
{
    TempFiles files;
    const QString path = files.write("dict.txt", "Silent\nlisten\nSILENT\ntinsel\nother\nenlist\n");
    FakeWindow w;
    w.text = "Listen";
    SearchFile(w, path, TextCollator());
    EXPECT_EQ(
        w.calls,
        QStringList({"EnableInputs(false)", "caption " + path, "clear", "sorted", "lines 4", "EnableInputs(true)"}));
    EXPECT_EQ(w.lines, QStringList({"enlist", "listen", "silent", "tinsel"}));
}

TEST(SearchFile, MissingFileReportsAndLeavesTheWindowUsable)
{
    TempFiles files;
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(files.path("")));
    FakeWindow w;
    w.text = "word";
    try {
        SearchFile(w, "missing.txt", TextCollator());
        ADD_FAILURE() << "no error";
    } catch (const SearchError &e) {
        EXPECT_EQ(
            e.text(),
            QStringLiteral("Cannot open file \"%1/missing.txt\". No such file or directory").arg(QDir::currentPath()));
    }
    QDir::setCurrent(saved);
    EXPECT_TRUE(w.lines.isEmpty());
    EXPECT_TRUE(w.inputsEnabled);
    EXPECT_EQ(w.calls,
              QStringList({"EnableInputs(false)", "caption missing.txt", "clear", "sorted", "EnableInputs(true)"}));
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
