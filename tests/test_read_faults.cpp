// Read errors in the middle of a large file, made by standing in for pread:
// an error past the content's end (a NUL) is not the content's, one within it
// is. Standing in for mmap as well, the file shrinks just as it is mapped, so
// that its pages past the new end cannot be read, as a failing disk's cannot.
#include "scanner.h"
#include "testutil.h"
#include "wordlist.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <set>
#include <sys/mman.h>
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

// When set, the next file mapping first cuts its file to this size; and with
// failOnShrink, reads from there on fail from then on.
std::atomic<long long> shrinkOnMap{-1};
std::atomic<bool> failOnShrink{false};

using MmapFn = void *(*)(void *, size_t, int, int, int, off_t);

} // namespace

extern "C" void *mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset)
{
    static const MmapFn real = reinterpret_cast<MmapFn>(dlsym(RTLD_NEXT, "mmap"));
    if (fd >= 0) {
        // The search opened the file read-only: it is cut through its name.
        const long long to = shrinkOnMap.exchange(-1);
        const std::string name = "/proc/self/fd/" + std::to_string(fd);
        if (to >= 0 && ::truncate(name.c_str(), to) != 0)
            return MAP_FAILED;
        if (to >= 0 && failOnShrink)
            failFrom = to;
    }
    return real(addr, length, prot, flags, fd, offset);
}

extern "C" ssize_t pread(int fd, void *buf, size_t n, off_t offset)
{
    return faultyPread("pread", fd, buf, n, offset);
}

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
    ~Disarm()
    {
        failFrom = -1;
        shrinkOnMap = -1;
        failOnShrink = false;
        setMapThreshold(was);
    }
    uint64_t was = setMapThreshold(UINT64_MAX);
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

// Mapped pages that cannot be read are read again the ordinary way, which
// reports the disk's error; and a file that shrinks while it is mapped is
// read to its new end.
TEST(ReadFaults, MappedPagesThatCannotBeRead)
{
    const std::string lines = linesOf(size_t(6) << 20);
    TempFiles files;
    Disarm disarm;
    setMapThreshold(0);
    const long long page = ::sysconf(_SC_PAGESIZE);
    // Whole pages fail, as on a disk: from the first, from the third, and from one in the second half.
    for (const long long cut : {0LL, 2 * page, (static_cast<long long>(lines.size() / 2) / page + 16) * page}) {
        SCOPED_TRACE(cut);
        const QString path = files.write("list.txt", lines);
        failFrom = -1;
        shrinkOnMap = cut;
        failOnShrink = true;
        EXPECT_THROW(search(path, U"ab"), SearchError) << "pages from the cut on fail to read";
        EXPECT_EQ(shrinkOnMap.load(), -1) << "the file was mapped";
    }
    // Shrinking anywhere, within a page too.
    for (const long long cut : {0LL, 5000LL, 2 * page, static_cast<long long>(lines.size() / 2 + 100001)}) {
        SCOPED_TRACE(cut);
        const QString path = files.write("list.txt", lines + "silent\n");
        shrinkOnMap = cut;
        failOnShrink = false;
        failFrom = -1;
        const std::set<std::string> expected = cut < 6 ? std::set<std::string>{} : std::set<std::string>{"listen"};
        EXPECT_EQ(search(path, U"silent"), expected) << "the file ends at the cut";
        EXPECT_EQ(shrinkOnMap.load(), -1) << "the file was mapped";
    }
}

} // namespace
