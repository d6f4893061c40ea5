// The bytes that may stand in a word matching a pattern without "?", as a half-byte table for the wide block loops.
#pragma once

#include "match.h"

#include <cstdint>

namespace quorvella {

// A word matches a pattern without "?" only when each of its characters is
// one of the pattern's, so a word holding any other ASCII byte is rejected
// before it is looked at. Bytes of 128 and above are let through: two
// characters beyond ASCII lower to ASCII letters.
class LetterSet
{
public:
    explicit LetterSet(const PatternMatcher &matcher);

    // Off for patterns with "?", where any character may stand in a match.
    bool on() const { return on_; }
    // Whether byte b may stand in a match.
    bool holds(unsigned char b) const { return b >= 128 || ((byLow_[b & 15] >> (b >> 4)) & 1) != 0; }
    // Bit h of entry l: whether the ASCII byte (h << 4 | l) may stand in a match.
    const uint8_t (&byLow() const)[16] { return byLow_; }

    // Bit h of entry h for the ASCII high halves, nothing for the others: a
    // byte is held when its two entries share a bit.
    // Laid out by hand as a table.
    // clang-format off
    alignas(16) static constexpr uint8_t kBitOfHigh[16] = {1, 2, 4, 8, 16, 32, 64, 128, 0, 0, 0, 0, 0, 0, 0, 0};
    // clang-format on

private:
    bool on_ = false;
    alignas(16) uint8_t byLow_[16] = {};
};

} // namespace quorvella
