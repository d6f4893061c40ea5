// Where each different word of a buffer of words first stands: a read-only open-addressed table.
#pragma once

#include "largealloc.h"
#include "matches.h"
#include "wordhash.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace quorvella {

// Made once from a WordBuffer and asked with that same buffer. Most words
// asked are not there (a list is read for the few words a search found): a
// bit filter turns nearly all of those away, and a slot holds a word's first
// 8 bytes and more bits of its hash, so the rest touch a slot or two.
class WordIndex
{
public:
    static constexpr size_t npos = SIZE_MAX;

    WordIndex() = default;
    // Of repeated words, the first is the one found.
    explicit WordIndex(const WordBuffer &words);

    // The place in `words`, the buffer the index was made from, of the first `w`; npos when none.
    size_t find(const WordBuffer &words, std::string_view w) const;
    // The same for the n bytes at `padded`, which holds zeros after them up to
    // its 16th byte: no copying for the short words most lists hold. Inline,
    // since most words asked are not there and the filter tells at once.
    size_t findPadded(const WordBuffer &words, const char *padded, size_t n) const
    {
        uint64_t head, k1;
        std::memcpy(&head, padded, 8);
        std::memcpy(&k1, padded + 8, 8);
        const std::string_view w(padded, n);
        const uint64_t hash = n > 16 ? wordHash(w) : mixWordHash(head, k1, n);
        if (!mayHold(hash))
            return npos;
        return findHashed(words, w, head, hash);
    }

private:
    // One bit of the filter for each hash, from bits the table's place does not use.
    bool mayHold(uint64_t hash) const
    {
        const uint64_t bit = (hash >> 32) & filterMask_;
        return (filter_[bit / 64] >> (bit % 64)) & 1;
    }

    struct Slot
    {
        uint64_t head = 0;
        uint32_t id = 0; // 1 + the word's place; 0: empty
        uint16_t len = 0; // the low 16 bits of its length
        uint16_t tag = 0; // more bits of the hash
    };

    size_t findHashed(const WordBuffer &words, std::string_view w, uint64_t head, uint64_t hash) const;
    // Whether the slot, which is not empty, holds the word.
    static bool holds(const Slot &s, const WordBuffer &words, std::string_view w, uint64_t head, uint64_t hash);

    LargeVector<Slot> slots_ = LargeVector<Slot>(1);
    // A bit set for each word's hash, some 32 bits a word: of the words not
    // there, all but a few percent are turned away by one bit, in a table
    // small enough to stay near the processor.
    LargeVector<uint64_t> filter_ = LargeVector<uint64_t>(1);
    uint64_t filterMask_ = 63;
};

} // namespace quorvella
