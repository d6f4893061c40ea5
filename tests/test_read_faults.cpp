// Read errors in the middle of a large file, made by standing in for pread:
// an error past the content's end (a NUL) is not the content's, one within it
// is.
#include "scanner.h"
#include "testutil.h"
#include "wordlist.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <set>
#include <unistd.h>

namespace {

// Reads at or past this offset fail with EIO; -1: none do.
std::atomic<long long> failFrom{-1};

using PreadFn = ssize_t (*)(int, void *, size_t, off_t);

ssize_t faultyPread(const char *name, int fd, void *buf, size_t n, off_t offset)
{
    static const PreadFn real = reinterpret_cast<PreadFn>(dlsym(RTLD_NEXT, name));
    const long long from = failFrom.load();
    if (from >= 0 && offset >= from) {
        errno = EIO;
        return -1;
    }
    return real(fd, buf, n, offset);
}

} // namespace

extern "C" ssize_t pread(int fd, void *buf, size_t n, off_t offset) { return faultyPread("pread", fd, buf, n, offset); }

extern "C" ssize_t pread64(int fd, void *buf, size_t n, off_t offset)
{
    return faultyPread("pread64", fd, buf, n, offset);
}

namespace {

using namespace quorvella;
using namespace quorvella::test;

std::set<std::string> search(const QString &path, const Text &pattern)
{
    WordListFile file(path);
    const PatternMatcher matcher(pattern);
    YieldThrottle throttle({});
    const WordBuffer found = findMatches(file, matcher, throttle);
    std::set<std::string> out;
    for (size_t i = 0; i < found.size(); ++i)
        out.emplace(found[i]);
    return out;
}

struct Disarm
{
    ~Disarm() { failFrom = -1; }
};

std::string linesOf(size_t bytes)
{
    std::string lines;
    while (lines.size() < bytes)
        lines += "listen\nab\n";
    return lines;
}

// A file read in two halves whose second half cannot be read.
TEST(ReadFaults, SecondHalfUnreadable)
{
    const std::string lines = linesOf(size_t(6) << 20);
    TempFiles files;
    Disarm disarm;
    // Past the middle, where the second half starts; the split is looked for at the middle itself.
    const long long pastMiddle = static_cast<long long>(lines.size() / 2) + 1;

    // The NUL stands late in the first half, so the second has met its error by then.
    std::string ended = lines;
    ended[lines.size() / 2 - 1000] = '\0';
    const QString endedPath = files.write("ended.txt", ended);
    failFrom = pastMiddle;
    for (int round = 0; round < 5; ++round)
        EXPECT_EQ(search(endedPath, U"ab"), (std::set<std::string>{"ab"})) << "the content ends before the error";

    const QString wholePath = files.write("whole.txt", lines);
    failFrom = pastMiddle;
    EXPECT_THROW(search(wholePath, U"ab"), SearchError) << "the error is within the content";
}

} // namespace
