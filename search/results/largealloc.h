// Memory for the search's large arrays: blocks of a quarter MiB and more in pages of 2 MiB where the system offers
// them.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace quorvella {

// Where every first touch of a 4 KiB page costs a fault (over 10 µs in some
// virtual machines), tables and buffers of millions of words spend more on
// faults than on their work. Blocks of at least kLargeBlock bytes are mapped
// on their own, aligned to 2 MiB and marked for transparent huge pages, so
// that one fault brings in 2 MiB; where the system gives no huge pages they
// are ordinary pages, as before. Smaller blocks come from the heap.
constexpr size_t kLargeBlock = size_t(256) << 10;

void *allocateLarge(size_t bytes);
void freeLarge(void *p, size_t bytes);

template <typename T> struct LargeAllocator
{
    using value_type = T;

    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U> &) noexcept { }

    T *allocate(size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T *>(allocateLarge(n * sizeof(T)));
    }
    void deallocate(T *p, size_t n) noexcept { freeLarge(p, n * sizeof(T)); }

    template <typename U> bool operator==(const LargeAllocator<U> &) const noexcept { return true; }
};

template <typename T> using LargeVector = std::vector<T, LargeAllocator<T>>;
using LargeString = std::basic_string<char, std::char_traits<char>, LargeAllocator<char>>;

} // namespace quorvella
