// Phrase keys: a count of each of a phrase's characters packed in two integers, and what is left of a phrase.
#pragma once

#include "text.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quorvella::phrase {

// A count of each character of the phrase's alphabet, each in a field of its
// own with a guard bit above it; no field straddles the two integers.
struct Key
{
    uint64_t lo = 0, hi = 0;
    bool operator==(const Key &) const = default;
};

struct KeyHash
{
    size_t operator()(const Key &k) const
    {
        uint64_t h = k.lo * 0x9E3779B97F4A7C15u ^ (k.hi + 0x632BE59BD9B4E019u) * 0xC2B2AE3D27D4EB4Fu;
        h ^= h >> 31;
        return static_cast<size_t>(h * 0xBF58476D1CE4E5B9u);
    }
};

// What is left of the phrase: the characters' counts, the blanks not yet
// used, and the length.
struct Rest
{
    Key key;
    size_t blanks = 0;
    size_t length = 0;
};

// Takes `word` out of a multiset of characters and blanks; false when it does not fit.
bool takeOut(std::vector<std::pair<char32_t, size_t>> &have, size_t &blanks, const Text &word);
// Each character of `t` with how often it stands there.
std::vector<std::pair<char32_t, size_t>> counts(const Text &t);

} // namespace quorvella::phrase
