// The phrase keys found by their value: a hash table behind a filter of one bit per hash value.
#pragma once

#include "phrasekeys.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace quorvella {

class PhraseKeyTable
{
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    PhraseKeyTable() = default;
    // Key i of `keys` is found as i; the keys differ.
    explicit PhraseKeyTable(const std::vector<phrase::Key> &keys);

    // The number of `k`, or kNone.
    uint32_t find(const phrase::Key &k) const
    {
        // Most look-ups of what remains find nothing, and the filter says so at once.
        const size_t h = phrase::KeyHash()(k) >> 7 & bitMask_;
        if (!(bits_[h / 64] >> (h % 64) & 1))
            return kNone;
        const auto it = index_.find(k);
        return it == index_.end() ? kNone : it->second;
    }

private:
    std::unordered_map<phrase::Key, uint32_t, phrase::KeyHash> index_;
    // One bit per value of the keys' hashes, cut to the filter's size.
    std::vector<uint64_t> bits_;
    size_t bitMask_ = 0;
};

} // namespace quorvella
