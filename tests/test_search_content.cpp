// The search over file content against the literal routines: lists of every
// shape and encoding, cut into pieces of many sizes, from regular files and FIFOs.
#include "contentcheck.h"
#include "reference.h"
#include "scanner.h"
#include "testutil.h"
#include "wordlist.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::string_literals;
using namespace quorvella;
using namespace quorvella::test;

namespace {

// Piece sizes that put piece boundaries everywhere in small lists.
const size_t kChunks[] = {64, 65, 127, 192, 1000, 5000, ScanOptions{}.pieceSize, size_t(1) << 20};

void expectSameAsLiteral(const std::string &content, const QString &typed, const TempFiles &files)
{
    const QString path = files.write("list.txt", content);
    const WordSet expected = literalMatches(content, typed);
    for (size_t chunk : kChunks) {
        for (const ScanBuild build : scanBuilds()) {
            // The wide builds gather bits or not as the processor's speed at it says: both ways, on every processor.
            for (const bool gather : {false, true}) {
                if (gather && build == ScanBuild::Portable)
                    continue;
                const WordSet got
                    = searchFile(path, typed, ScanOptions{.pieceSize = chunk, .build = build, .gatherBits = gather});
                ASSERT_EQ(got, expected) << "chunk " << chunk << ", build " << int(build) << ", gathering " << gather
                                         << ", pattern \"" << typed.toStdString() << "\", content \""
                                         << printable(content) << "\"";
            }
        }
    }
    // The same list read in two halves on two threads, however small.
    for (const ScanBuild build : scanBuilds()) {
        const WordSet got = searchFile(path, typed, ScanOptions{.pieceSize = 64, .build = build, .splitMinimum = 0});
        ASSERT_EQ(got, expected) << "in halves, build " << int(build) << ", pattern \"" << typed.toStdString()
                                 << "\", content \"" << printable(content) << "\"";
    }
}

struct Shape
{
    const char *name;
    std::string content;
    std::vector<std::string> patterns;
};

std::string repeat(const std::string &s, size_t n)
{
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// The line padded with spaces to one 64-byte block.
std::string padTo64(std::string line)
{
    line.resize(64, ' ');
    return line;
}

// Thousands of different words of up to 8 bytes, of 9 to 16 and of more, each
// twice, far apart: the table of words found grows several times over.
std::string manyDifferentWords()
{
    std::string once;
    for (char a = 'a'; a <= 'z'; ++a) {
        for (char b = 'a'; b <= 'z'; ++b) {
            for (char c = 'a'; c <= 'z'; ++c) {
                const std::string w{a, b, c};
                once += w + "\n" + w + "xyzwvut " + w + "abcdefghijklmnopq\n";
            }
        }
    }
    return once + once;
}

std::vector<Shape> shapes()
{
    const std::string w255(255, 'a'), w256(256, 'a'), ctl5000(5000, '\x01'), sp5000(5000, ' ');
    return {
        {"NoLineEnds", repeat("listen silent tinsel ", 500), {"listen", "??????"}},
        {"NoLineEndAtAll", "enlist", {"listen"}},
        {"HugeLine", repeat("alpha listen, beta; silent. ", 3000) + "\n", {"listen", "?????"}},
        {"OneHugeToken", std::string(20000, 'x'), {"listen", "?"}},
        {"NulFirst", "\0listen\n"s, {"listen"}},
        {"NulInside", "listen\nsil\0ent\nenlist\n"s, {"listen", "???"}},
        {"ControlsBeforeNul", "a listen\t\0"s + std::string(200, 'x') + "\n", {"listen", "???????"}},
        {"TabBeforeEveryWord", repeat("\tlisten\n\tinlets\n \t silent\n", 300), {"listen", "??????"}},
        {"ControlsAroundWords", repeat("\x01listen\x02 \x03silent\x04\t\n", 300), {"listen", "???????", "listen\x04"}},
        {"TabInside", repeat("lis\tten\n", 300), {"lis\tten", "???????", "??s\tten"}},
        {"WordsJustOverTheLimit",
         w255 + "\n" + w256 + "\n" + w255 + "b\n",
         {std::string(255, 'a'), std::string(255, '?'), "a?"}},
        {"LongControlRunAtLineEnd", "listen" + ctl5000 + "\nsilent" + ctl5000 + " x\n", {"listen", "??????"}},
        {"LongControlRunAtLineStart", ctl5000 + "listen\n" + sp5000 + ctl5000 + "silent\n", {"listen"}},
        {"LongBlankRunAfterControl", "listen\x01" + sp5000 + "\nsilent\x01" + sp5000 + "x\n", {"listen", "listen\x01"}},
        {"ControlOnlyWords", "a \x01 \x01\x01 b\n \x01 \n\x01\n", {"\x01", "\x01\x01"}},
        {"Utf8AcrossPieces", repeat("caf\xC3\xA9 \xC3\xA9t\xC3\xA9 ", 400), {"\xC3\xA9t\xC3\xA9", "caf?"}},
        {"Western", repeat("caf\xE9 \xE9t\xE9 ", 400), {"\xC3\xA9t\xC3\xA9", "caf?"}},
        {"BomThenWords", "\xEF\xBB\xBFlisten\nsilent", {"listen"}},
        {"CrOnly", repeat("listen\rsilent\r", 200), {"listen"}},
        // ASCII characters beyond letters and digits, some of which differ from
        // others only in bit 5, in words of every length up to 17.
        {"SymbolsAndCapitals",
         repeat("B@_A b_@a @AB_ ab_@! [AB] {ab} `AB@ ~Q^ Listen LISTEN l1sten 0123456789abcdef 0123456789abcdefg\n",
                40),
         {"a_b@", "[ab]", "{ab}", "????", "listen", "0123456789abcdef", "????????????????", "?????????????????", "~q^",
          "l?st?n", "?_b@", "[?b]", "0123456789abcde?", "abcdefghi???????", "f?????????????e?"}},
        // Removed punctuation counts for nothing, however much of it a word carries.
        {"LongPunctuationRuns",
         std::string(4200, '.') + "ab\n" + std::string(4097, '.') + "ab x\n" + "ab\x01" + std::string(5000, '.')
             + " x\n" + "cd\x01" + std::string(5000, ',') + "\n" + std::string(5000, ';')
             + "\x01"
               "ef"
             + std::string(5000, ':') + "\n",
         {"ab", "ab\x01", "cd\x01",
          "\x01"
          "ef",
          "??", "???"}},
        {"ManyDifferentWords", manyDifferentWords(), {"???", "??????????", "????????????????????"}},
        // Spreadsheet exports: control characters after a line's last word,
        // alone or with spaces, and columns split by spaces or tabs; runs of
        // them fall across every block edge as the lines' lengths vary.
        {"TabAtEveryLineEnd",
         repeat("listen\t\ninlets\t\r\nab\t\nsilent\x01\x1F\n", 300),
         {"listen", "??????", "ab\t", "?????"}},
        {"TabAndSpaceAtLineEnds",
         repeat("listen\t \nab \t\n\tsilent\t \t\nx\ty \t \n", 300),
         {"listen", "ab\t", "x\ty", "???"}},
        {"Columns",
         repeat("listen 42\nsilent 7\ninlets\t1999\nenlist\t3\t\n", 300),
         {"listen", "inlets\t1999", "??????", "enlist\t3"}},
        {"ControlsBeforeSpacesThenWords", repeat("ab\t x\nab\t\t  cd\t\n", 300), {"ab\t", "ab\t\t", "ab", "cd"}},
        // Words of a pattern's letters only, in other cases and with the two
        // characters beyond ASCII that lower to ASCII letters (U+212A, U+0130),
        // beside words that differ from them by one letter; each once and
        // inside a 64-byte block, where nothing else finds it. The first
        // block holds UTF-8, the second is plain ASCII.
        {"PatternLettersInOtherCases",
         padTo64("ab \xE2\x84\xAAin x L\xC4\xB0STEN kim, x\xC4\xB0 y\n")
             + padTo64("ab iNK x Silent y lis\tten z listem\n"),
         {"kin", "listen", "xi", "nik", "lis\tten", "ink"}},
        // The same in an 8-bit list, whose bytes beyond ASCII are characters of their own.
        {"PatternLettersInWestern",
         padTo64("ab caf\xE9 x \xC9T\xC9 y\n"),
         {"caf\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\xA9\xC3\xA9t"}},
        {"PunctuationRunAtTheBufferEnd", std::string(1048570, ' ') + std::string(5000, '.') + "abc def\n", {"abc"}},
    };
}

TEST(ContentShapes, AgreeWithTheLiteralRoutines)
{
    TempFiles files;
    for (const Shape &s : shapes()) {
        SCOPED_TRACE(s.name);
        for (const std::string &p : s.patterns)
            expectSameAsLiteral(s.content, QString::fromStdString(p), files);
        if (HasFatalFailure())
            return;
    }
}

// Random lists of pieces chosen to meet at piece boundaries in every way.
TEST(ContentShapes, RandomListsInSmallPiecesAgree)
{
    std::vector<std::string> pieces = {
        "listen",
        "Silent",
        "a",
        "ab",
        " ",
        "   ",
        "\t",
        "\t\t",
        "\x01",
        ",",
        ".",
        "\n",
        "\r\n",
        "\r",
        "\n\r",
        "caf\xC3\xA9",
        "\xC3\x89",
        "?",
        std::string(70, 'z'),
        std::string(70, ' '),
        std::string(70, '\x02'),
        "x\ty",
    };
    pieces.insert(pieces.end(), edgePieces().begin(), edgePieces().end());
    std::vector<QString> patterns
        = {"listen", "a?", "ab", "?", "\t", "a\t", QString::fromUtf8("caf\xC3\xA9"), "??????"};
    // Letters at the case edges, and only "?" at the quick filter's length limit and past it.
    patterns.insert(patterns.end(), {"`?{", QString(16, '?'), QString(17, '?')});
    TempFiles files;
    std::mt19937 rng(7);
    for (int round = 0; round < 150; ++round) {
        std::string content;
        const int n = std::uniform_int_distribution<int>(0, 60)(rng);
        for (int i = 0; i < n; ++i)
            content += pieces[rng() % pieces.size()];
        if (round % 7 == 0)
            content.insert(rng() % (content.size() + 1), 1, round % 2 ? edgeBytes()[rng() % edgeBytes().size()] : '\0');
        for (const QString &p : patterns)
            expectSameAsLiteral(content, p, files);
        if (HasFatalFailure())
            return;
    }
}

} // namespace

namespace {

QString makeFifo(const TempFiles &files)
{
    const QString path = files.path("fifo");
    QFile::remove(path);
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}

// Searches a FIFO that `write` fills from another thread.
WordSet searchFifo(const QString &path, const QString &typed, const std::function<void(int)> &write,
                   YieldThrottle throttle = YieldThrottle({}))
{
    const PatternMatcher matcher(lowercase(toText(typed)));
    return searchWhileWriting(path, write,
                              [&](WordListFile &file) { return asSet(findMatches(file, matcher, throttle)); });
}

TEST(ContentStreams, FifoContentAgreesWithTheLiteralRoutines)
{
    const std::vector<std::pair<std::string, QString>> cases = {
        {repeat("listen silent\n\tinlets\x01 \n", 3000), "listen"},
        {repeat("caf\xE9 \xE9t\xE9\n", 3000),
         QString::fromUtf8("\xC3\xA9t\xC3\xA9")}, // 8-bit text, known only at its end
        {repeat("caf\xC3\xA9 ", 3000) + "\0caf\xC3\xA9\xFF"s, QString::fromUtf8("caf?")},
        {"", "listen"},
    };
    for (const auto &[content, pattern] : cases) {
        TempFiles files;
        // Written in uneven pieces, so reads end anywhere.
        const WordSet got = searchFifo(makeFifo(files), pattern, [&content = content](int fd) {
            for (size_t at = 0, step = 1; at < content.size(); at += step, step = step * 7 % 4093 + 1)
                writeAll(fd, std::string_view(content).substr(at, step));
        });
        EXPECT_EQ(got, literalMatches(content, pattern)) << printable(content);
    }
}

TEST(ContentStreams, WaitingForAWriterYieldsAndStopsWhenAsked)
{
    TempFiles files;
    int hold[2];
    ASSERT_EQ(::pipe(hold), 0);
    std::atomic<int> yields = 0;
    YieldThrottle throttle([&yields] { ++yields; });
    throttle.setStopCheck([&yields] { return yields >= 5; });
    // The writer sends one line, then holds the FIFO open until told to let go.
    const auto write = [readEnd = hold[0]](int fd) {
        writeAll(fd, "listen\n");
        char c;
        (void)::read(readEnd, &c, 1);
    };
    std::thread release([&] {
        // Let go only once the search has given up, so the wait is real.
        while (yields < 5)
            std::this_thread::yield();
        (void)::write(hold[1], "x", 1);
    });
    EXPECT_THROW(searchFifo(makeFifo(files), "listen", write, std::move(throttle)), SearchCancelled);
    release.join();
    EXPECT_GE(yields, 5);
    ::close(hold[0]);
    ::close(hold[1]);
}

// The content ends at a NUL as soon as it comes: the writer need not close.
TEST(ContentStreams, NulEndsAStreamWhoseWriterStaysOpen)
{
    for (const std::string &content :
         {"listen\n\0"s, "\xEF\xBB\xBFlisten\n\0"s, std::string(70, 'x') + "\nlisten\n\0"s}) {
        TempFiles files;
        const QString path = makeFifo(files);
        WordListFile file(path);
        int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        ASSERT_TRUE(writeAll(writer, content));
        // Should the search wait for the writer after all, it lets go so that the test ends.
        std::atomic<bool> searched = false, gaveUp = false;
        std::thread failsafe([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!searched && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            if (!searched) {
                gaveUp = true;
                ::close(writer);
            }
        });
        const PatternMatcher matcher(U"listen");
        YieldThrottle throttle({});
        const WordSet got = asSet(findMatches(file, matcher, throttle));
        searched = true;
        failsafe.join();
        EXPECT_FALSE(gaveUp) << "the search waited for the writer to close";
        EXPECT_EQ(got, WordSet{"listen"});
        if (!gaveUp)
            ::close(writer);
    }
}

// The writer's open cannot complete before the search has opened the FIFO:
// the search waits for it rather than taking the FIFO for empty.
TEST(ContentStreams, FifoWhoseWriterComesLateIsWaitedFor)
{
    TempFiles files;
    const QString path = files.path("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    std::thread writer([&path] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, "Silent\nother\n", 13), 13);
            ::close(fd);
        }
    });
    const WordSet found = searchFile(path, "listen");
    writer.join();
    EXPECT_EQ(found, WordSet({"silent"}));
}

// The reading fails after the open: reported even when no word can match.
TEST(ContentReadErrors, ReadFailureIsReportedForEveryPattern)
{
    for (const char *pattern : {"listen", "", "a b", "?"}) {
        try {
            searchFile("/proc/self/mem", pattern);
            ADD_FAILURE() << "no error for pattern \"" << pattern << "\"";
        } catch (const SearchError &e) {
            EXPECT_TRUE(e.text().startsWith("Cannot read file \"/proc/self/mem\". ")) << e.text().toStdString();
        }
    }
}

// Runs `work` in a child process whose address space may grow by `headroom`
// bytes at most; true when the child finished its work and returned true.
template <typename F> bool withinMemoryLimit(size_t headroom, F work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The limit counts address space: what the child maps already, plus the headroom.
        size_t mapped = 0;
        if (FILE *f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%zu", &mapped) != 1)
                mapped = 0;
            std::fclose(f);
        }
        const rlimit lim{mapped * size_t(::sysconf(_SC_PAGESIZE)) + headroom, RLIM_INFINITY};
        ::setrlimit(RLIMIT_AS, &lim);
        bool ok = false;
        try {
            ok = work();
        } catch (...) {
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

constexpr size_t kHeadroom = size_t(96) << 20;

// Long lines, long words and large files are read through a fixed buffer.
TEST(ContentMemory, LargeListsStayWithinAFixedBuffer)
{
    TempFiles files;
    // Words on one line, then a hole of 5 GiB: a NUL ends the content at the hole.
    const QString sparse = files.path("sparse.txt");
    {
        const std::string words = repeat("enlist x ", 200000);
        files.write("sparse.txt", words);
        ASSERT_EQ(::truncate(QFile::encodeName(sparse).constData(), off_t(5) << 30), 0);
    }
    EXPECT_TRUE(withinMemoryLimit(kHeadroom, [&] { return searchFile(sparse, "listen") == WordSet{"enlist"}; }));

    // Millions of words made of one control character on one line: each waits on
    // what ends the line, and the same word waits only once.
    {
        const QString fifo = makeFifo(files);
        EXPECT_TRUE(withinMemoryLimit(kHeadroom, [&] {
            const WordSet got = searchFifo(fifo, "\t", [](int fd) {
                writeAll(fd, "x\t");
                const std::string piece = repeat(" \t", 1 << 16);
                for (int i = 0; i < 64; ++i)
                    writeAll(fd, piece);
                writeAll(fd, "\n");
            });
            return got.empty();
        }));
    }

    // 600 MB through a FIFO: one line of words, then one word of 300 MB.
    for (const bool oneWord : {false, true}) {
        const QString fifo = makeFifo(files);
        EXPECT_TRUE(withinMemoryLimit(kHeadroom,
                                      [&] {
                                          const WordSet got = searchFifo(fifo, "listen", [oneWord](int fd) {
                                              const std::string piece = oneWord ? std::string(1 << 20, 'x')
                                                                                : repeat("alpha silent beta ", 60000);
                                              for (size_t sent = 0; sent < (size_t(300) << 20); sent += piece.size()) {
                                                  if (!writeAll(fd, piece))
                                                      return;
                                              }
                                              writeAll(fd, " inlets\n");
                                          });
                                          return got == (oneWord ? WordSet{"inlets"} : WordSet{"silent", "inlets"});
                                      }))
            << "one word: " << oneWord;
    }
}

} // namespace

namespace {

// Whether a list is UTF-8 or 8-bit text decides every result: one well- or
// malformed sequence, anywhere in a block or across pieces, must be judged as
// the plain byte-by-byte check judges it.
TEST(ContentEncoding, EachSequenceIsJudgedLikeTheByteByByteCheck)
{
    const std::vector<std::string> sequences = {
        "\xC3\xA9",
        "\xE2\x82\xAC",
        "\xF0\x9F\x98\x80",
        "\xF4\x8F\xBF\xBF",
        "\xED\x9F\xBF",
        "\xEE\x80\x80",
        "\xC2\x80",
        "\xED\xA0\x80",
        "\xC0\x80",
        "\xC1\xBF",
        "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80",
        "\xE0\x80\x80",
        "\xE0\x9F\xBF",
        "\xF0\x80\x80\x80",
        "\xF0\x8F\xBF\xBF",
        "\x80",
        "\xBF",
        "\xC3",
        "\xE2\x82",
        "\xF0\x9F\x98",
        "\xC3\xA9\xA9",
        "\xFF",
        "\xFE",
        "\xF8\x88\x80\x80\x80",
        "\xE2\x28\xA1",
    };
    TempFiles files;
    // Sequences left open, or stray continuation bytes, at every place in a
    // block: before plain ASCII, before more two-byte characters in the same
    // block or the next, and at the content's end.
    const std::string ete = "\xC3\xA9t\xC3\xA9";
    for (const char *open : {"\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xC3\xA9", "\x80", "\xC3\xA9\xA9"}) {
        for (size_t k = 0; k < 70; ++k) {
            // "été" is a word of three characters only if the whole list is UTF-8.
            const std::string head = ete + "\n" + std::string(k, 'a') + open;
            for (const std::string &content :
                 {head + "\n" + std::string(100, 'a'), head, head + ete + std::string(100, 'a'),
                  head + std::string(60, 'a') + " " + ete + "\n"}) {
                ASSERT_EQ(searchFile(files.write("list.txt", content), "???"), literalMatches(content, "???"))
                    << printable(content);
            }
        }
    }
    std::mt19937 rng(11);
    for (int round = 0; round < 400; ++round) {
        std::string content = repeat("ab \xC3\xA9t\xC3\xA9 ", 1 + rng() % 40);
        const std::string &seq = sequences[rng() % sequences.size()];
        const size_t at = rng() % (content.size() + 1);
        content.insert(at, round % 3 == 0 ? seq : " " + seq + "x ");
        if (round % 4 == 0)
            content.insert(rng() % (content.size() + 1), sequences[rng() % sequences.size()]);
        // A sequence left open where plain ASCII follows, or where the content ends.
        if (round % 5 == 1)
            content += sequences[rng() % sequences.size()] + std::string(rng() % 140, 'a');
        if (round % 5 == 2)
            content += sequences[rng() % sequences.size()];
        ASSERT_EQ(searchFile(files.write("list.txt", content), "???"), literalMatches(content, "???"))
            << printable(content);
        for (const char *p : {"???", "\xC3\xA9t\xC3\xA9"}) {
            expectSameAsLiteral(content, QString::fromUtf8(p), files);
            if (HasFatalFailure())
                return;
        }
    }
}

} // namespace

namespace {

// The search's letter prefilter counts on this: beyond ASCII only U+0130 and
// U+212A lower to ASCII letters (UTF-8 lead bytes C4 and E2).
TEST(ContentLowercase, OnlyTwoCharactersBeyondAsciiLowerToAscii)
{
    std::vector<char32_t> found;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (lowerChar(c) < 0x80)
            found.push_back(c);
    }
    EXPECT_EQ(found, (std::vector<char32_t>{0x130, 0x212A}));
    // And words with them are found as the literal routines find them.
    TempFiles files;
    for (const char *p : {"ki", "?i", "k?"})
        expectSameAsLiteral("\xC4\xB0K \xE2\x84\xAAI Ki \xC4\xB0\xE2\x84\xAA\n", p, files);
}

} // namespace

namespace {

// A large file is read in two halves; when the second starts at a line that
// begins with the bytes of a byte-order mark, they are a character there.
TEST(ContentHalves, SecondHalfKeepsAByteOrderMarkCharacter)
{
    // The middle falls in a long word, so the halves meet at the line end after it.
    const std::string head = repeat("listen\n", 300000) + std::string(100000, 'y');
    const size_t middle = head.size() - 50000;
    std::string content = head
        + "\n\xEF\xBB\xBF"
          "ab\n";
    content += repeat("silent\n", (2 * middle - content.size()) / 7 + 1);
    content.resize(2 * middle + 1, '\n');
    ASSERT_GT(content.size(), size_t(4) << 20);
    TempFiles files;
    const QString path = files.write("list.txt", content);
    for (const char *p : {"?ab", "ab", "listen"})
        EXPECT_EQ(searchFile(path, QString::fromUtf8(p)), literalMatches(content, QString::fromUtf8(p))) << p;
    EXPECT_EQ(searchFile(path, "?ab"),
              WordSet{"\xEF\xBB\xBF"
                      "ab"});
}

} // namespace

namespace {

// The halves meet at the first word or line end after the middle. Blanks,
// control characters, line ends and words right before, at and after the
// middle, on both sides at once, in even and odd sizes.
TEST(ContentHalves, BlanksAndControlsAroundTheMiddle)
{
    const std::vector<std::string> runs
        = {"   ", "\t\t", "\x01", "\x1F\x1F", "\r\n", " \t\x01 ", "\x01 \x1F", "ab", "silent\n"};
    const std::vector<QString> patterns = {"?", "??", "listen", "???????"};
    TempFiles files;
    for (const size_t size : {320, 321}) {
        const std::string base = repeat("listen ab\n", 33).substr(0, size);
        for (size_t i = 0; i < runs.size(); ++i) {
            // Each run after the middle meets three kinds before it: itself and two others.
            for (const size_t j : {i, (i + 1) % runs.size(), (i + 4) % runs.size()}) {
                const std::string &before = runs[j], &after = runs[i];
                for (int offset = -3; offset <= 3; ++offset) {
                    std::string content = base;
                    const size_t at = size / 2 + static_cast<size_t>(offset);
                    content.replace(at - before.size(), before.size(), before);
                    content.replace(at, after.size(), after);
                    const QString path = files.write("list.txt", content);
                    for (const QString &p : patterns) {
                        const WordSet expected = literalMatches(content, p);
                        for (const ScanBuild build : scanBuilds()) {
                            for (const bool gather : {false, true}) {
                                if (gather && build == ScanBuild::Portable)
                                    continue;
                                const ScanOptions options{
                                    .pieceSize = 64, .build = build, .gatherBits = gather, .splitMinimum = 0};
                                ASSERT_EQ(searchFile(path, p, options), expected)
                                    << "build " << int(build) << ", gathering " << gather << ", pattern \""
                                    << p.toStdString() << "\", content \"" << printable(content) << "\"";
                            }
                        }
                    }
                }
            }
        }
    }
}

} // namespace
