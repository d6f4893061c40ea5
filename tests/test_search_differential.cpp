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

// Patterns of the longest length, 255 characters, in scripts beyond Latin-1:
// rearrangements, near misses, capitals, blanks and control characters.
TEST_P(SearchDifferential, LongestPatternsInEveryScript)
{
    const std::vector<std::vector<std::string>> alphabets = {
        {"\xE4\xB8\x80", "\xE4\xBA\x8C", "\xE4\xB8\x89", "\xE5\x9B\x9B", "\xE4\xBA\x94"}, // CJK
        {"\xCE\x91", "\xCE\xB1", "\xCE\xA3", "\xCF\x83", "\xCF\x82", "\xCE\xB2"},     // Greek, both cases
        {"\xD0\x96", "\xD0\xB6", "\xD1\x8F", "a", "\xF0\x9F\x98\x80"},                 // Cyrillic, ASCII, emoji
    };
    TempFiles files;
    std::mt19937 rng(255);
    for (const auto &alphabet : alphabets) {
        for (int round = 0; round < 4; ++round) {
            std::vector<std::string> word(255);
            for (std::string &c : word)
                c = alphabet[rng() % alphabet.size()];
            auto join = [](const std::vector<std::string> &chars) {
                std::string s;
                for (const std::string &c : chars)
                    s += c;
                return s;
            };
            std::string content;
            for (int i = 0; i < 40; ++i) {
                std::vector<std::string> w = word;
                std::shuffle(w.begin(), w.end(), rng);
                switch (i % 5) {
                case 1: // one character changed
                    w[rng() % w.size()] = alphabet[rng() % alphabet.size()];
                    break;
                case 2: // a control character in place of one
                    w[rng() % w.size()] = rng() % 2 ? "\t" : "\x01";
                    break;
                case 3: // one longer
                    w.push_back(alphabet[0]);
                    break;
                default:
                    break;
                }
                content += join(w) + (i % 7 == 0 ? "\r\n" : "\n");
            }
            std::vector<std::string> pattern = word;
            std::shuffle(pattern.begin(), pattern.end(), rng);
            const QString exact = QString::fromStdString(join(pattern));
            for (size_t k = 0; k < pattern.size(); k += 1 + rng() % 40)
                pattern[k] = "?";
            const QString blanks = QString::fromStdString(join(pattern));
            pattern[rng() % pattern.size()] = "\t";
            const QString withTab = QString::fromStdString(join(pattern));
            const QString path = files.write("list.txt", content);
            for (const QString &p : {exact, blanks, withTab, QString(255, u'?')})
                expectSameSearch(path, content, p);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(SearchDifferentialLarge, LineLongerThanTheBuffer)
{
    TempFiles files;
    std::string content = "first\n";
    for (int i = 0; i < 12; ++i) {
        content.append(100000, 'x');
        content += ' ';
    }
    content += "silent\t\x01\nlisten";
    expectSameSearch(content, "listen", files);
    expectSameSearch(content, "??", files);
}

} // namespace
