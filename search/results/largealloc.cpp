// Memory for the search's large arrays: blocks of a quarter MiB and more in pages of 2 MiB where the system offers
// them.
#include "largealloc.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace quorvella {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Under AddressSanitizer every block comes from its heap, which guards the
// blocks' edges; mapped blocks would have none.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapOnly = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kHeapOnly = true;
#else
constexpr bool kHeapOnly = false;
#endif
#else
constexpr bool kHeapOnly = false;
#endif

size_t mappedSize(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

} // namespace

void *allocateLarge(size_t bytes)
{
    if (kHeapOnly || bytes < kLargeBlock) {
        void *p = std::malloc(bytes ? bytes : 1);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    if (bytes > SIZE_MAX - 2 * kHugePage)
        throw std::bad_alloc();
    // Mapped with room to spare, then cut to a 2 MiB boundary at both ends.
    const size_t size = mappedSize(bytes);
    void *m = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(m);
    const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start)
        munmap(m, aligned - start);
    if (const size_t after = kHugePage - (aligned - start); after > 0)
        munmap(reinterpret_cast<void *>(aligned + size), after);
    // Only advice: without huge pages the block is still good.
    madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}

void freeLarge(void *p, size_t bytes)
{
    if (!p)
        return;
    if (kHeapOnly || bytes < kLargeBlock)
        std::free(p);
    else
        munmap(p, mappedSize(bytes));
}

} // namespace quorvella
