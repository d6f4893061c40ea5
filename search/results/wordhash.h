// The hash of a word that the sets and indexes of words share: a few multiplications for the short words lists hold.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

namespace quorvella {

// Up to 8 bytes at p, zeros past the n-th: a copy of a size known only at
// run time would be a call to the library's memcpy.
inline uint64_t firstBytes(const char *p, size_t n)
{
    uint64_t h = 0;
    if (n >= 8) {
        std::memcpy(&h, p, 8);
        return h;
    }
    for (size_t i = 0; i < n; ++i)
        h |= uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return h;
}

// A word's first 8 bytes, zeros past its end.
inline uint64_t wordHead(std::string_view w) { return firstBytes(w.data(), w.size()); }

// The hash of a word from its first and second 8 bytes (zeros past its
// end), its length, and a hash of any further bytes.
inline uint64_t mixWordHash(uint64_t head, uint64_t k1, size_t size, uint64_t rest = 0)
{
    uint64_t h = (head * 0x9E3779B97F4A7C15u ^ (k1 + size) * 0xC2B2AE3D27D4EB4Fu) ^ rest;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9u;
    h ^= h >> 29;
    return h;
}

inline uint64_t wordHash(std::string_view w)
{
    const uint64_t k1 = w.size() > 8 ? firstBytes(w.data() + 8, w.size() - 8) : 0;
    return mixWordHash(wordHead(w), k1, w.size(), w.size() > 16 ? std::hash<std::string_view>{}(w.substr(16)) : 0);
}

} // namespace quorvella
