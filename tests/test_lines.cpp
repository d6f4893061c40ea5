// Reading a word list into lines: decoding, line ends, and the errors a file can give.
#include "testutil.h"
#include "wordlist.h"

#include <QDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace quorvella;
using namespace quorvella::test;

namespace {

// Writes exact bytes to a temporary file, reads them back through readLines and compares the lines
// as UTF-8. The error tests instead expect a SearchError, two of them checking its full text. The
// last test feeds readLines from a second thread through a FIFO, so reader and writer must run at
// the same time.
struct LinesCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    // A std::string rather than a C string, so that a case can hold NUL bytes; those literals need
    // the s suffix, or they would end at the first NUL.
    std::string bytes;
    TextList lines;
};

void PrintTo(const LinesCase &c, std::ostream *os) { *os << c.name; }

class ReadLines : public ::testing::TestWithParam<LinesCase>
{
};

TEST_P(ReadLines, SplitsAndDecodesLikeTheFile)
{
    TempFiles files;
    const LinesCase &c = GetParam();
    const TextList got = readLines(files.write("list.txt", c.bytes));
    ASSERT_EQ(got.size(), c.lines.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(utf8(got[i]), utf8(c.lines[i])) << "line " << i;
}

using namespace std::string_literals;

// Content stops at the first NUL, and only what comes before it decides the decoding. One
// malformed sequence there turns the whole content to the 8-bit reading: ED A0 80 gives U+00ED,
// U+00A0, U+20AC, and a leading EF BB BF then stays as three characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLines,
    ::testing::Values(LinesCase{"every_line_end", "cat\r\ndog\rbird\nfish", {U"cat", U"dog", U"bird", U"fish"}},
                      LinesCase{"lf_cr_is_two_ends", "cat\n\rdog", {U"cat", U"", U"dog"}},
                      LinesCase{"final_end_adds_nothing", "cat\ndog\n", {U"cat", U"dog"}},
                      LinesCase{"final_crlf_adds_nothing", "cat\r\n", {U"cat"}},
                      LinesCase{"blank_lines_stay", "\n\nx\n", {U"", U"", U"x"}},
                      LinesCase{"nul_ends_content", "cat\0dog\nmore"s, {U"cat"}},
                      LinesCase{"leading_nul_gives_nothing", "\0cat"s, {}}, LinesCase{"empty_file", "", {}},
                      LinesCase{"utf8", "caf\xC3\xA9\n\xE2\x82\xAC", {U"caf\u00E9", U"\u20AC"}},
                      LinesCase{"utf8_mark_dropped", "\xEF\xBB\xBFword\n", {U"word"}},
                      LinesCase{"western_8bit", "caf\xE9\n\x80\x81\x9F", {U"caf\u00E9", U"\u20AC\u0081\u0178"}},
                      LinesCase{"western_keeps_mark_bytes", "\xEF\xBB\xBFw\xE9", {U"\u00EF\u00BB\u00BFw\u00E9"}},
                      LinesCase{"invalid_after_nul_ignored", "caf\xC3\xA9\0\xFF"s, {U"caf\u00E9"}},
                      LinesCase{"truncated_sequence_is_western", "ab\xC3", {U"ab\u00C3"}},
                      LinesCase{"surrogate_is_western", "\xED\xA0\x80", {U"\u00ED\u00A0\u20AC"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReadLinesErrors, MissingFileNamesTheFullPathAndReason)
{
    TempFiles files;
    // The current folder belongs to the whole process, so it is put back at the end; ADD_FAILURE
    // does not return, so that still happens when no error comes.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(files.path("")));
    try {
        readLines("sub/../nothing.txt");
        ADD_FAILURE() << "no error";
    } catch (const SearchError &e) {
        // The folder "sub" is never made, so ".." has to be resolved in the text of the path. Only
        // the folder is made canonical here, as canonicalPath gives an empty string for a missing
        // file.
        EXPECT_EQ(e.text(),
                  QStringLiteral("Cannot open file \"%1\". No such file or directory")
                      .arg(QDir(files.path("")).canonicalPath() + "/nothing.txt"));
    }
    QDir::setCurrent(saved);
}

TEST(ReadLinesErrors, DirectoryCannotBeOpened)
{
    TempFiles files;
    ASSERT_TRUE(QDir().mkpath(files.path("dict.txt")));
    try {
        readLines(files.path("dict.txt"));
        ADD_FAILURE() << "no error";
    } catch (const SearchError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Cannot open file \"%1\". Is a directory").arg(files.path("dict.txt")));
    }
}

TEST(ReadLinesErrors, UnreadableFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TempFiles files;
    const QString p = files.write("secret.txt", "word\n");
    QFile::setPermissions(p, QFileDevice::Permissions());
    EXPECT_THROW(readLines(p), SearchError);
}

// A FIFO is read once its writer comes, as cat reads it: its open cannot
// complete before the reading end exists, so it always comes late.
TEST(ReadLines, FifoWaitsForItsWriter)
{
    TempFiles files;
    const QString p = files.path("fifo");
    ASSERT_EQ(::mkfifo(p.toLocal8Bit().constData(), 0600), 0);
    // Opening for writing blocks until readLines opens the other end, so this needs its own
    // thread.
    std::thread writer([&p] {
        const int fd = ::open(p.toLocal8Bit().constData(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            // Eleven bytes: 4 for "late", 1 for the line end, 6 for "writer". Closing afterwards
            // gives the reader its end of file.
            EXPECT_EQ(::write(fd, "late\nwriter", 11), 11);
            ::close(fd);
        }
    });
    const TextList lines = readLines(p);
    writer.join();
    EXPECT_EQ(lines, (TextList{U"late", U"writer"}));
}

} // namespace
