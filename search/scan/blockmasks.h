// One 64-byte block of a list as bit masks, and the byte-by-byte classification every build must equal.
#pragma once

#include "wordrules.h"

#include <cstdint>

namespace quorvella {

// One bit per byte of the block.
struct Masks
{
    uint64_t sep; // space, CR, LF: what ends a word in the scan
    uint64_t cnt; // bytes that start a character of a word (not separators, not removed punctuation)
    uint64_t ctl; // control characters other than CR and LF, NUL included
    uint64_t high; // bytes of 128 and above
    uint64_t eol; // CR and LF; every build fills it in where ctl is not empty (the portable one where high is too)
    uint64_t nul; // NUL bytes; every build fills it in only where ctl or high is not empty
};

// The masks straight from the word rules, a byte at a time.
constexpr Masks classifyBytes(const unsigned char *q, bool utf8)
{
    Masks m{0, 0, 0, 0, 0, 0};
    for (unsigned i = 0; i < 64; ++i) {
        const unsigned char b = q[i];
        const uint64_t bit = uint64_t(1) << i;
        m.sep |= endsWord(b) ? bit : 0;
        m.eol |= isLineEnd(b) ? bit : 0;
        m.nul |= endsContent(b) ? bit : 0;
        m.cnt |= countsInWord(b, utf8) ? bit : 0;
        m.ctl |= isControl(b) ? bit : 0;
        m.high |= b >= 128 ? bit : 0;
    }
    return m;
}

} // namespace quorvella
