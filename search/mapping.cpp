#include "mapping.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace quorvella {

namespace {

// The mappings in use, so that the bus-error handler knows which faults are
// its own. A fixed table: the handler can neither lock nor allocate.
struct Region
{
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> faulted{false};
};
constexpr int kRegions = 32;
Region regions[kRegions];
std::atomic<bool> slotTaken[kRegions];
struct sigaction previousBus;
constexpr size_t kReleaseStep = size_t(8) << 20;
const uintptr_t pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));

void onBusError(int sig, siginfo_t *info, void *context)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Region &r : regions) {
        if (at >= r.begin.load(std::memory_order_acquire) && at < r.end.load(std::memory_order_acquire)) {
            // A page of the file that is gone or unreadable: zeros stand in
            // for it, and the reader is told to read that range again.
            void *page = reinterpret_cast<void *>(at & ~(pageSize - 1));
            const int savedErrno = errno;
            const bool mapped =
                ::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_ANONYMOUS, -1, 0) != MAP_FAILED;
            errno = savedErrno;
            if (mapped) {
                r.faulted.store(true, std::memory_order_release);
                return;
            }
        }
    }
    // Not a fault of ours: what was there before deals with it.
    if (previousBus.sa_flags & SA_SIGINFO) {
        previousBus.sa_sigaction(sig, info, context);
    } else if (previousBus.sa_handler != SIG_DFL && previousBus.sa_handler != SIG_IGN) {
        previousBus.sa_handler(sig);
    } else {
        // Ends the program as it would have ended.
        ::signal(SIGBUS, SIG_DFL);
        ::raise(SIGBUS);
    }
}

void installHandler()
{
    struct sigaction sa = {};
    sa.sa_sigaction = onBusError;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGBUS, &sa, &previousBus);
}

int takeSlot()
{
    for (int i = 0; i < kRegions; ++i) {
        bool expected = false;
        if (slotTaken[i].compare_exchange_strong(expected, true))
            return i;
    }
    return -1;
}

} // namespace

MappedBytes::MappedBytes(int fd, uint64_t offset, size_t length)
{
    static std::once_flag handler;
    std::call_once(handler, installHandler);
    if (length == 0)
        return;
    slot_ = takeSlot();
    if (slot_ < 0)
        return;
    const uint64_t start = offset & ~uint64_t(pageSize - 1);
    const size_t lead = static_cast<size_t>(offset - start);
    mapped_ = lead + length;
    void *m = ::mmap(nullptr, mapped_, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(start));
    if (m == MAP_FAILED) {
        slotTaken[slot_].store(false);
        slot_ = -1;
        mapped_ = 0;
        return;
    }
    base_ = static_cast<unsigned char *>(m);
    ::madvise(base_, mapped_, MADV_SEQUENTIAL);
    Region &r = regions[slot_];
    r.faulted.store(false);
    r.end.store(reinterpret_cast<uintptr_t>(base_) + mapped_);
    r.begin.store(reinterpret_cast<uintptr_t>(base_), std::memory_order_release);
    data_ = base_ + lead;
    length_ = length;
    released_ = 0;
}

MappedBytes::~MappedBytes()
{
    if (base_) {
        Region &r = regions[slot_];
        r.begin.store(0);
        r.end.store(0);
        ::munmap(base_, mapped_);
    }
    if (slot_ >= 0)
        slotTaken[slot_].store(false);
}

bool MappedBytes::faulted() const
{
    return slot_ >= 0 && regions[slot_].faulted.load(std::memory_order_acquire);
}

void MappedBytes::release(size_t upTo)
{
    if (!base_)
        return;
    // Given back in steps of some megabytes: each step interrupts the other threads.
    const size_t lead = static_cast<size_t>(data_ - base_);
    const size_t done = (lead + std::min(upTo, length_)) & ~(pageSize - 1);
    if (done >= released_ + kReleaseStep) {
        ::madvise(base_ + released_, done - released_, MADV_DONTNEED);
        released_ = done;
    }
}

} // namespace quorvella
