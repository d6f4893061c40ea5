// The byte classes as two tables of 16, by high and by low half-byte, for the AVX2 and AVX-512 classifications.
#pragma once

#include "wordrules.h"

#include <cstdint>

namespace quorvella::nibble {

// A byte's classes are the bits both its high and its low half allow. A class
// is a set of bytes that one range of high halves and one range of low halves
// make up; the control characters take two.
constexpr int kEolBit = 1;
constexpr uint8_t kSpace = 1, kEol = 1 << kEolBit, kComma = 4, kColon = 8, kCtl0 = 16, kCtl1 = 32, kCont = 64,
                  kNul = 128;
// By high half: 0x0_, 0x1_, 0x2_, 0x3_, ..., 0x8_ to 0xB_ continuation bytes.
// Laid out by hand as a table.
// clang-format off
constexpr uint8_t kHigh[16] = {kEol | kCtl0 | kNul, kCtl1, kSpace | kComma, kColon, 0, 0, 0, 0,
                               kCont, kCont, kCont, kCont, 0, 0, 0, 0};
// By low half: space 0x20, LF 0x0A, CR 0x0D, ',' 0x2C, '.' 0x2E, ':' 0x3A, ';' 0x3B, NUL 0x00.
constexpr uint8_t kLow[16] = {
    kSpace | kCtl0 | kCtl1 | kCont | kNul, kCtl0 | kCtl1 | kCont, kCtl0 | kCtl1 | kCont, kCtl0 | kCtl1 | kCont,
    kCtl0 | kCtl1 | kCont, kCtl0 | kCtl1 | kCont, kCtl0 | kCtl1 | kCont, kCtl0 | kCtl1 | kCont,
    kCtl0 | kCtl1 | kCont, kCtl0 | kCtl1 | kCont, kEol | kCtl1 | kCont | kColon, kCtl0 | kCtl1 | kCont | kColon,
    kCtl0 | kCtl1 | kCont | kComma, kEol | kCtl1 | kCont, kCtl0 | kCtl1 | kCont | kComma, kCtl0 | kCtl1 | kCont};
// clang-format on

// The classes the loops read, as sets of class bits.
constexpr uint8_t kEndsWord = kSpace | kEol;
constexpr uint8_t kControl = kCtl0 | kCtl1;
constexpr uint8_t notCounted(bool utf8) { return kSpace | kEol | kComma | kColon | (utf8 ? kCont : 0); }

constexpr bool inClass(unsigned char b, uint8_t classes) { return (kHigh[b >> 4] & kLow[b & 15] & classes) != 0; }

// Each class is the word rules' set of bytes, for every byte.
static_assert(holdsForEveryByte([](unsigned char b) {
    return inClass(b, kEndsWord) == endsWord(b) && inClass(b, kEol) == isLineEnd(b)
        && inClass(b, kControl) == isControl(b) && inClass(b, kNul) == endsContent(b)
        && inClass(b, kCont) == isUtf8Continuation(b) && inClass(b, kComma | kColon) == isRemovedPunctuation(b)
        && !inClass(b, notCounted(true)) == countsInWord(b, true)
        && !inClass(b, notCounted(false)) == countsInWord(b, false);
}));

} // namespace quorvella::nibble
