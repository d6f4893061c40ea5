// Where each different word of a buffer of words first stands: a read-only open-addressed table.
#include "wordindex.h"

namespace quorvella {

WordIndex::WordIndex(const WordBuffer &words)
{
    // The size is a power of two, so a mask can wrap the probe, and at least twice the word count,
    // so empty slots remain to end every probe: 100 words give 256 slots.
    size_t size = 16;
    while (size < 2 * words.size())
        size *= 2;
    slots_.assign(size, Slot{});
    // The filter's bit count is also a power of two, for `filterMask_`: 100 words need 3200 bits
    // and get 4096, in 64 elements.
    size_t bits = 64;
    while (bits < 32 * words.size())
        bits *= 2;
    filter_.assign(bits / 64, 0);
    filterMask_ = bits - 1;
    const size_t mask = size - 1;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string_view w = words[i];
        const uint64_t hash = wordHash(w);
        const uint64_t head = wordHead(w);
        size_t at = hash & mask;
        while (slots_[at].id != 0 && !holds(slots_[at], words, w, head, hash))
            at = (at + 1) & mask;
        // Of repeated words, the first counts.
        if (slots_[at].id != 0)
            continue;
        slots_[at] = Slot{head, static_cast<uint32_t>(i + 1), static_cast<uint16_t>(w.size()),
                          static_cast<uint16_t>(hash >> 48)};
        // Must pick the same bit as `mayHold`, or `find` would miss words that are in the table.
        const uint64_t bit = (hash >> 32) & filterMask_;
        filter_[bit / 64] |= uint64_t(1) << (bit % 64);
    }
}

size_t WordIndex::find(const WordBuffer &words, std::string_view w) const
{
    const uint64_t hash = wordHash(w);
    return mayHold(hash) ? findHashed(words, w, wordHead(w), hash) : npos;
}

// Probes from the hash's place as the constructor did; since slots are never emptied, the first
// empty one proves the word absent.
size_t WordIndex::findHashed(const WordBuffer &words, std::string_view w, uint64_t head, uint64_t hash) const
{
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask; slots_[at].id != 0; at = (at + 1) & mask) {
        if (holds(slots_[at], words, w, head, hash))
            return slots_[at].id - 1;
    }
    return npos;
}

// The buffer is read only when the slot's own fields agree.
bool WordIndex::holds(const Slot &s, const WordBuffer &words, std::string_view w, uint64_t head, uint64_t hash)
{
    // Words of up to 8 bytes are their heads; longer ones are compared whole.
    return s.head == head && s.len == static_cast<uint16_t>(w.size()) && s.tag == static_cast<uint16_t>(hash >> 48)
        && (w.size() <= 8 || words[s.id - 1] == w);
}

} // namespace quorvella
