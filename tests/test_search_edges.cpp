// Kinds of input at the edges random lists seldom reach: the longest words by long control runs, blanks of every
// length after a word's control character, blanks covering a block, marks and characters split across a stream's
// reads, growing match tables, letter tables at their growth points.
#include "collation.h"
#include "contentcheck.h"
#include "within.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace quorvella;
using namespace quorvella::test;

namespace {

std::string letters(size_t n, size_t from = 0)
{
    std::string w;
    for (size_t i = 0; i < n; ++i)
        w += static_cast<char>('a' + (from + i) % 26);
    return w;
}

// Every build the processor runs, gathering bits and not, at each piece
// size given, against the literal search. The content is searched in memory,
// through the same pieces a file is read in.
void expectAgreement(const std::string &content, const QString &typed, std::initializer_list<size_t> pieceSizes)
{
    const WordSet expected = literalMatches(content, typed);
    const PatternMatcher matcher(lowercase(toText(typed)));
    YieldThrottle throttle({});
    for (const size_t piece : pieceSizes) {
        for (const ScanBuild build : scanBuilds()) {
            for (const bool gather : {false, true}) {
                if (gather && build == ScanBuild::Portable)
                    continue;
                const ScanOptions options{.pieceSize = piece, .build = build, .gatherBits = gather};
                ASSERT_EQ(asSet(findMatchesIn(content, matcher, throttle, options)), expected)
                    << "piece " << piece << ", build " << int(build) << ", gathering " << gather << ", pattern \""
                    << typed.toStdString() << "\", content \"" << printable(content) << "\"";
            }
        }
    }
}

// Words of 254 to 256 characters, the longest that can match and the first
// that cannot, started at places around a piece's edge and followed by runs
// of control characters as long as the part of a word kept while it is read
// (4096 bytes) and longer: at a line's end, before another word, and before
// more of the same word.
TEST(ContentEdges, LongestWordsBesideLongControlRuns)
{
    const size_t keep = 4096;
    for (const size_t length : {254, 255, 256}) {
        const std::string word = letters(length, 3);
        const QString pattern = QString::fromStdString(letters(length, 3));
        QString shuffled = pattern;
        std::swap(shuffled[0], shuffled[length - 1]);
        for (const size_t run :
             {size_t(1), size_t(64), keep - length - 1, keep - length, keep - length + 1, keep + 1}) {
            for (const char *tail : {"\n", " x\n", "x\n", ""}) {
                for (const size_t lead : {0, 61}) {
                    const std::string content
                        = std::string(lead, 'q') + "\n" + word + std::string(run, '\x01') + tail + "ab\n";
                    for (const QString &p : {shuffled, QString(int(length), '?')}) {
                        expectAgreement(content, p, {64, 4096});
                        if (::testing::Test::HasFatalFailure())
                            return;
                    }
                }
            }
        }
    }
}

// A word that ends in a control character, after other words in its block,
// then blanks of every length up to past a block, then the line's end or
// another word: the control character is trimmed only at the line's end.
TEST(ContentEdges, BlanksOfEveryLengthAfterAControlCharacter)
{
    for (const char *blank : {" ", "\t", " \x02"}) {
        for (size_t n = 0; n <= 70; ++n) {
            std::string blanks;
            while (blanks.size() < n)
                blanks += blank;
            blanks.resize(n);
            for (const char *after : {"\n", "x\n", "\r"}) {
                for (const size_t lead : {3, 20}) {
                    const std::string content = std::string(lead - 3, 'y') + "ab listen\x01" + blanks + after + "cd\n";
                    for (const char *p : {"listen", "listen\x01", "??????"})
                        expectAgreement(content, p, {64, 4096});
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
            }
        }
    }
}

// Control characters where the block loop trims them without filling runs:
// just before a line's end, one blank before it, and a blank more (which
// is filled); at a line's start; inside a line, where they stay in words,
// alone between two bytes of a word too (a count after a tab, two in one
// word), or after a blank and before a word; a word one too long that ends
// in one; and a whole block of them. (And a
// character of two bytes, and its first byte alone, before ASCII.) Each
// starts a line at places from before to past a block's edge, so that a
// tab also falls on a block's last byte with its line end in the next block.
TEST(ContentEdges, ControlCharactersAtBlockEdges)
{
    const std::string allControls = "listen" + std::string(140, '\t') + "\x01\n";
    for (const std::string &line :
         {std::string("listen\t\n"), std::string("listen\t \n"), std::string("listen\t  \n"),
          std::string("listen \t\n"), std::string("listen\t\r\n"), std::string("listen\t silent\n"),
          std::string("silent\t12\n"), std::string("lis\ten\n"), std::string("li\tst\te\n"),
          std::string("listen \tx\n"), std::string("ab\x01listen\n"),
          std::string("\tlisten\n"), std::string("\t\tsilent\t\n"), std::string("tinsel\x01 x\n"),
          std::string("tinsel\x01 \n"), std::string("enlists\x01\n"), allControls, std::string(140, '\x01') + "\n",
          std::string("silent\xc3\xa9\n"), std::string("silent\xc3\n")}) {
        for (size_t at = 48; at <= 66; ++at) {
            const std::string content = std::string(at - 1, 'q') + "\n" + line + "ab\n";
            for (const char *p : {"listen", "??????", "???????"})
                expectAgreement(content, p, {64, 4096});
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// A sequence left open at a block's end, then whole blocks of ASCII, then the
// bytes that would have ended it, in a word of six characters as 8-bit text:
// not UTF-8, however many ASCII blocks stand between (the check skips blocks
// of ASCII after ASCII).
TEST(ContentEdges, OpenSequenceAcrossAsciiBlocks)
{
    // Each lead with the bytes that would end its character.
    const std::pair<const char *, const char *> sequences[]
        = {{"\xc3", "\xa9"}, {"\xe2\x82", "\xac"}, {"\xe2", "\x82\xac"}, {"\xf0\x9f\x98", "\x80"}};
    for (const auto &[lead, rest] : sequences) {
        for (const size_t asciiBlocks : {1, 2, 3}) {
            const std::string first = "listen " + std::string(64 - 7 - std::strlen(lead), 'a') + lead;
            std::string ascii;
            while (ascii.size() < 64 * asciiBlocks)
                ascii += "\ntinsel";
            ascii.resize(64 * asciiBlocks);
            // Six characters read as 8-bit text, fewer as UTF-8.
            const std::string word = rest + std::string("xyzwvu").substr(0, 6 - std::strlen(rest));
            const std::string content = first + ascii + word + " silent\n";
            for (const char *p : {"listen", "??????"})
                expectAgreement(content, p, {64, 4096});
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// Writes the content into a FIFO in the pieces that `cuts` mark, each only
// once the reader has taken all of the one before: every cut falls between
// two reads. The program's search of the FIFO, for each pattern.
std::vector<WordSet> searchInReads(const std::string &content, const std::vector<size_t> &cuts,
                                   const std::vector<QString> &patterns, const ScanOptions &options)
{
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<WordSet> results;
    TempFiles files;
    for (const QString &typed : patterns) {
        const QString path = files.path("fifo");
        QFile::remove(path);
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        WordListFile file(path);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        std::thread writer([fd, &content, &cuts] {
            size_t from = 0;
            for (size_t i = 0; i <= cuts.size(); ++i) {
                const size_t to = i < cuts.size() ? cuts[i] : content.size();
                if (!writeAll(fd, std::string_view(content).substr(from, to - from)))
                    break;
                from = to;
                // Until the reader has taken it all, or gone.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                int queued = 1;
                while (::ioctl(fd, FIONREAD, &queued) == 0 && queued > 0 && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
            }
            ::close(fd);
        });
        const PatternMatcher matcher(lowercase(toText(typed)));
        YieldThrottle throttle({});
        results.push_back(asSet(findMatches(file, matcher, throttle, options)));
        writer.join();
    }
    return results;
}

void expectAgreementInReads(const std::string &content, const std::vector<size_t> &cuts,
                            const std::vector<QString> &patterns)
{
    std::vector<WordSet> expected;
    for (const QString &p : patterns)
        expected.push_back(literalMatches(content, p));
    for (const ScanBuild build : scanBuilds()) {
        const std::vector<WordSet> got = searchInReads(content, cuts, patterns, ScanOptions{.build = build});
        for (size_t i = 0; i < patterns.size(); ++i) {
            std::string at;
            for (size_t c : cuts)
                at += std::to_string(c) + " ";
            EXPECT_EQ(got[i], expected[i]) << "build " << int(build) << ", pattern \"" << patterns[i].toStdString()
                                           << "\", reads cut at " << at << "of \"" << printable(content) << "\"";
        }
    }
}

// A byte-order mark, and the bytes that begin one, split between reads at
// every byte: alone, twice, before 8-bit text (where its bytes are
// characters), and cut short.
TEST(ContentEdges, MarksSplitAcrossReads)
{
    const std::vector<QString> patterns
        = {"listen", "?ab", "ab", "???", QString::fromUtf8("\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xA9")};
    const std::string contents[] = {
        "\xEF\xBB\xBFlisten ab\n",
        "\xEF\xBB\xBF\xEF\xBB\xBF"
        "ab listen\n",
        "\xEF\xBB\xBF\xE9 ab\xFF\n",
        "\xEF\xBB"
        "ab\n",
        "\xEF"
        "ab\n",
        "\xEF\xBB\xBF",
    };
    for (const std::string &content : contents) {
        for (size_t cut = 1; cut < std::min<size_t>(content.size(), 8); ++cut)
            expectAgreementInReads(content, {cut}, patterns);
        expectAgreementInReads(content, {1, 2}, patterns);
    }
}

// Characters of two, three and four bytes (and sequences left open) across
// the edge of the first 64-byte block, with a read ending after each of
// their bytes.
TEST(ContentEdges, CharactersSplitAcrossReads)
{
    const std::vector<QString> patterns = {"?t", "??t", "ab"};
    for (const std::string seq : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xE2\x82", "\xC3\xA9\xA9"}) {
        for (size_t end = 63; end <= 65; ++end) {
            // The sequence ends at byte `end`, so it starts in the first block and ends in it or the next.
            const size_t start = end - seq.size();
            std::string content;
            while (content.size() + 3 < start)
                content += "ab ";
            content.resize(start - 1, 'x');
            content += " " + seq + "t ab\n";
            for (size_t cut = start; cut <= end; ++cut)
                expectAgreementInReads(content, {cut}, patterns);
        }
    }
}

// A run of blanks inside a line, long enough to cover a whole 64-byte block
// wherever it starts, then a control character and a word (or the control
// character ending the word): the run started at every offset of a block.
TEST(ContentEdges, BlanksCoveringABlockThenAControlCharacterAndAWord)
{
    for (size_t offset = 0; offset < 64; ++offset) {
        for (const size_t run : {64, 127, 128}) {
            for (const char *blank : {" ", "\t"}) {
                std::string blanks;
                while (blanks.size() < run)
                    blanks += blank;
                for (const char *after : {"\x01listen\n", "\x01 listen\n", "listen\x01\n", "\x01\n"}) {
                    const std::string content = std::string(offset, 'y') + " ab" + blanks + after + "cd\n";
                    for (const char *p : {"listen", "\x01listen", "??????", "???????"})
                        expectAgreement(content, p, {64, 4096});
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
            }
        }
    }
}

// Patterns of as many different characters beyond Latin-1 as fill the table
// that numbers them up to its growth points, and one more, over words of them
// and words holding one character that is not among them, which the table
// must answer "no" for. A search that never ends fails rather than hangs.
TEST(ContentEdges, PatternsAtTheLetterTablesGrowthPoints)
{
    for (const int distinct : {8, 9, 16, 17, 32, 33, 64, 65}) {
        QString letters;
        for (int i = 0; i < distinct; ++i)
            letters += QChar(char16_t(0x3041 + i));
        QString shuffled = letters;
        std::reverse(shuffled.begin(), shuffled.end());
        std::string content = shuffled.toStdString() + "\n";
        for (int i = 0; i < 8; ++i) {
            QString near = letters;
            near[(i * 5) % distinct] = QChar(char16_t(0x3041 + distinct + i));
            content += near.toStdString() + "\n";
        }
        endsWithin(60, "--find", [&] {
            expectAgreement(content, letters, {4096});
            return true;
        });
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Matches enough to make the tables grow several times over, words of 9 to 40
// bytes (the 16 bytes the quick path holds, and past them), the same words
// again in capitals once the tables have grown: each listed once, before any
// sort drops a repeat. The words differ in their first 8 bytes, in bytes 8
// to 15 only, or past byte 16 only.
TEST(ContentEdges, GrowingTablesListLongWordsOnce)
{
    TempFiles files;
    for (const size_t length : {9, 15, 16, 17, 24, 40}) {
        std::string first, again;
        for (size_t i = 0; i < 3000; ++i) {
            std::string w(length, 'k');
            const size_t place = i % 3 == 0 ? 0 : i % 3 == 1 ? 8 : length - 3;
            for (size_t k = 0, v = i; k < 3; ++k, v /= 26)
                w[std::min(place + k, length - 3 + k)] = static_cast<char>('a' + v % 26);
            first += w + "\n";
            std::string upper = w;
            for (char &c : upper)
                c = static_cast<char>(c - 32);
            again += upper + " " + w + "\n";
        }
        const std::string content = first + again;
        const QString pattern(int(length), '?');
        const WordSet expected = literalMatches(content, pattern);
        ASSERT_GT(expected.size(), 2000u);
        const QString path = files.write("list.txt", content);
        for (const ScanBuild build : scanBuilds()) {
            for (const bool gather : {false, true}) {
                if (gather && build == ScanBuild::Portable)
                    continue;
                const ScanOptions options{.build = build, .gatherBits = gather};
                EXPECT_EQ(searchFile(path, pattern, options), expected)
                    << "length " << length << ", build " << int(build);
                // In memory too, where the program's own check is the same.
                const PatternMatcher matcher(lowercase(toText(pattern)));
                YieldThrottle throttle({});
                EXPECT_EQ(asSet(findMatchesIn(content, matcher, throttle, options)), expected);
            }
        }
    }
}

// Every byte from 0x80 up in an 8-bit list, alone and inside words: the
// bytes 0x80 to 0x9F are where Windows-1252 differs from Latin-1.
TEST(ContentEdges, EveryHighByteOfAnEightBitList)
{
    std::string content;
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char c = static_cast<char>(b);
        content += std::string(1, c) + " a" + c + " " + c + c + "b\n";
    }
    std::vector<QString> patterns = {"?", "a?", "??b"};
    for (const char *p : {"\xE2\x82\xAC", "\xC5\xA0", "\xC5\x93", "\xC5\xB8", "\xC3\xBF", "\xE2\x84\xA2", "\xC2\x81"})
        patterns.push_back(QString::fromUtf8(p) + "a");
    for (const QString &p : patterns)
        expectAgreement(content, p, {64, 65536});
    // Each character once, in lowercase: the 128 bytes give 128 words of one
    // character but for the 34 capitals whose small forms are here too.
    EXPECT_EQ(literalMatches(content, "?").size(), 128u - 34u);
}

// Words within letter sets larger than any pattern: more than 255 different
// characters beyond Latin-1, a letter given more often than a word can be
// long, and blanks beside them, against the reference, on every build.
TEST(WithinLetters, LargeLetterSetsAgreeWithTheReference)
{
    auto cjk = [](size_t from, size_t n) {
        QString s;
        for (size_t i = from; i < from + n; ++i)
            s += QChar(char16_t(0x4E00 + i));
        return s;
    };
    const QString sigma = QString::fromUtf8("\xCF\x82");
    const QString content = QStringList{cjk(0, 2),
                                        cjk(290, 10),
                                        cjk(299, 1) + cjk(299, 1),
                                        cjk(298, 2) + sigma,
                                        cjk(400, 1) + cjk(0, 1),
                                        QString(255, u'a'),
                                        QString(256, u'a'),
                                        "aab"}
                                .join(u'\n');
    const std::string bytes = content.toStdString();
    const std::vector<std::pair<QString, size_t>> cases = {
        {cjk(0, 300) + sigma, 1},      {sigma + cjk(0, 300), 2},      {cjk(0, 300) + "?", 2},
        {QString(300, u'a') + "b", 3}, {QString(254, u'a') + "?", 1},
    };
    TempFiles files;
    const TextCollator collator;
    for (const ScanBuild build : scanBuilds()) {
        for (const auto &[letters, minLength] : cases) {
            WordListFile file(files.write("list.txt", bytes));
            const WordBuffer got
                = wordsWithin(file, {lowercase(toText(letters)), minLength}, collator, {.build = build});
            QStringList gotList;
            for (size_t i = 0; i < got.size(); ++i)
                gotList << wordText(got[i]);
            EXPECT_EQ(gotList, reference::within(bytes, letters, minLength))
                << "letters of " << letters.size() << " characters, build " << int(build);
        }
    }
}

} // namespace
