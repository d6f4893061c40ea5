// Whole searches over generated word lists, against the literal search.
#include "collation.h"
#include "reference.h"
#include "scanner.h"
#include "searchfile.h"
#include "testutil.h"

#include <QLocale>
#include <random>

using namespace std::string_literals;

using namespace quorvella;
using namespace quorvella::test;

namespace {

// The usual words, blanks and marks, then every edge of the byte classes.
const std::vector<std::string> kPieces = [] {
    std::vector<std::string> pieces = {
        "listen",
        "Silent",
        "ENLIST",
        "tinsel",
        "inlets",
        "a",
        "ab",
        "ba",
        "A",
        " ",
        "  ",
        " ",
        "\t",
        ",",
        ".",
        ";",
        ":",
        "\x01",
        "caf\xC3\xA9",
        "\xC3\x89T\xC3\x89",
        "t\xC3\xA9\xC3\xA9",
        "\xE2\x82\xAC",
        "?",
        "'s",
        "x,y",
        "a\tb",
        "\xC4\xB0",
    };
    pieces.insert(pieces.end(), edgePieces().begin(), edgePieces().end());
    return pieces;
}();
const std::vector<std::string> kLineEnds = {"\n", "\r\n", "\r", "\n\r"};
const std::vector<QString> kPatterns = [] {
    std::vector<QString> patterns
        = {"listen", "a?",  "??",    "?", "AB",          QString::fromUtf8("\xC3\xA9t\xC3\xA9"), "caf?", "a\tb",
           "",       "a b", "?????", "i", "\xE2\x82\xAC"};
    patterns.insert(patterns.end(), edgePatterns().begin(), edgePatterns().end());
    return patterns;
}();

std::string generate(std::mt19937 &rng, int lines, bool spoil)
{
    std::string s;
    if (rng() % 8 == 0)
        s += "\xEF\xBB\xBF";
    for (int l = 0; l < lines; ++l) {
        const int pieces = std::uniform_int_distribution<int>(0, 6)(rng);
        for (int i = 0; i < pieces; ++i)
            s += kPieces[rng() % kPieces.size()];
        s += kLineEnds[rng() % kLineEnds.size()];
    }
    if (spoil) {
        // A byte that is not UTF-8 makes the file 8-bit text; a NUL ends it early.
        const size_t at = rng() % (s.size() + 1);
        s.insert(at, 1, rng() % 2 ? edgeBytes()[rng() % edgeBytes().size()] : '\0');
    }
    return s;
}

// Every build of the block loop the processor runs must agree with the
// reference; `path` holds `content`.
void expectSameSearch(const QString &path, const std::string &content, const QString &pattern)
{
    const TextCollator collator;
    const QStringList expected = reference::search(content, pattern);
    for (const ScanBuild build : scanBuilds()) {
        const QStringList got = toQStringList(searchWordList(path, pattern, collator, {}, ScanOptions{.build = build}));
        ASSERT_EQ(got, expected) << "build " << int(build) << ", pattern \"" << pattern.toStdString() << "\" content \""
                                 << content.substr(0, 2000) << "\"";
    }
}

void expectSameSearch(const std::string &content, const QString &pattern, const TempFiles &files)
{
    expectSameSearch(files.write("list.txt", content), content, pattern);
}

class SearchDifferential : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QString::fromLatin1(GetParam()))); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(SearchDifferential, SmallListsAgreeWithTheLiteralSearch)
{
    TempFiles files;
    std::mt19937 rng(42);
    for (int round = 0; round < 1500; ++round) {
        const std::string content = generate(rng, std::uniform_int_distribution<int>(0, 12)(rng), round % 5 == 0);
        const QString path = files.write("list.txt", content);
        for (const QString &pattern : kPatterns)
            expectSameSearch(path, content, pattern);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, SearchDifferential, ::testing::Values("C", "en_US", "fr_FR"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// Large enough to be read in several buffers and by two threads at once.
TEST(SearchDifferentialLarge, BigListsAgreeWithTheLiteralSearch)
{
    TempFiles files;
    std::mt19937 rng(9);
    std::string content = generate(rng, 700000, false);
    ASSERT_GT(content.size(), size_t(5) << 20);
    for (const QString &pattern : {QString("listen"), QString("a?")})
        expectSameSearch(content, pattern, files);

    // Spoiled far into the second half: the whole file is then 8-bit text.
    std::string late = content;
    late.insert(late.size() - 1000, "\xFF ba");
    expectSameSearch(late, "ab", files);
    // A NUL in the first half ends the content there, second half included.
    std::string early = content;
    early.insert(1000, "\0 ba"s.c_str(), 4);
    early += "\nba\n";
    expectSameSearch(early, "ab", files);
}

// Many matches in both halves of a large list. Words of the second half that
// the first already holds are dropped before the sort; when most of them are
// new, the rest are joined as they are, and the sort drops the repeats.
TEST(SearchDifferentialLarge, HalvesWithManyMatchesJoinOnce)
{
    // The 10,000 words of four letters from `first` on, one a line.
    auto words = [](char first, bool capitals) {
        std::string s;
        for (int i = 0; i < 10000; ++i) {
            for (int k = 1000; k > 0; k /= 10)
                s += static_cast<char>((capitals ? first - 32 : first) + i / k % 10);
            s += '\n';
        }
        return s;
    };
    auto times = [](const std::string &s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    const std::string low = words('a', false), capitals = words('a', true), high = words('k', false);
    TempFiles files;
    for (const std::string &second : {times(capitals, 45), times(high, 45), times(high + low, 23)}) {
        const std::string content = times(low, 45) + second;
        ASSERT_GT(content.size(), size_t(4) << 20);
        expectSameSearch(content, "????", files);
        if (HasFatalFailure())
            return;
    }
}

TEST(SearchDifferentialLarge, LineLongerThanTheBuffer)
{
    TempFiles files;
    std::string content = "first\n";
    for (int i = 0; i < 12; ++i)
        content += std::string(100000, 'x') + " ";
    content += "silent\t\x01\nlisten";
    expectSameSearch(content, "listen", files);
    expectSameSearch(content, "??", files);
}

} // namespace
