// Makes every positioned read slow, so that a search of a small list runs long enough to show its progress line.
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

ssize_t slowRead(const char *name, int fd, void *buf, size_t n, off_t offset)
{
    using Pread = ssize_t (*)(int, void *, size_t, off_t);
    const auto real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, name));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    return real(fd, buf, n, offset);
}

} // namespace

extern "C" ssize_t pread(int fd, void *buf, size_t n, off_t offset) { return slowRead("pread", fd, buf, n, offset); }
extern "C" ssize_t pread64(int fd, void *buf, size_t n, off_t offset)
{
    return slowRead("pread64", fd, buf, n, offset);
}
