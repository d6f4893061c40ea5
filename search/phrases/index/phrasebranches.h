// The keys a phrase search branches on at one word: a run of the index's keys, passed over fast where they cannot fit.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace quorvella {

// The keys one of which is among the words that split a rest: those that
// hold its rarest character, or those of the longest words, whichever are
// fewer (PhraseIndex::branches chooses). All inline: it is the search's
// innermost loop.
struct PhraseBranches
{
    const uint32_t *list = nullptr; // none: the keys from..to themselves
    const uint64_t *fields = nullptr;
    size_t from = 0, to = 0;
    // The field of the rarest character, or -1 for the longest words.
    int character = -1;

    size_t size() const { return to - from; }
    uint32_t operator[](size_t i) const { return list ? list[from + i] : static_cast<uint32_t>(from + i); }
    // The index of the first key from i on that holds none of `gone`, or size().
    size_t next(size_t i, uint64_t gone) const
    {
        const uint64_t *f = fields + from;
        const size_t n = size();
        // Most keys are passed over, in no order a branch predictor learns:
        // eight at a time, without a branch per key.
        for (; i + 8 <= n; i += 8) {
            unsigned kept = 0;
            for (unsigned b = 0; b < 8; ++b)
                kept |= unsigned((f[i + b] & gone) == 0) << b;
            if (kept != 0)
                return i + static_cast<size_t>(std::countr_zero(kept));
        }
        while (i < n && (f[i] & gone) != 0)
            ++i;
        return i;
    }
};

} // namespace quorvella
