// The AVX2 and AVX-512 builds written once over their vector type: the classification and the UTF-8 check.
#pragma once

// Each wide build's file includes this header inside its target region, after
// the headers below, and defines WideVectors for its width there: the
// templates here are then compiled for that build's processor family only.
// (A template defined outside the region keeps the default target, and clang
// refuses the vector instructions in it.)

#include "blockmasks.h"
#include "letterset.h"
#include "nibbleclasses.h"
#include "scanoptions.h"
#include "utf8blocks.h"
#include "utf8lookup.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace quorvella {

// The vector operations a build of Width bytes a vector gives, as static
// functions on its own vector type: load, loadAligned, storeAligned, zero, splat,
// lanes16 (a 16-byte table in every 16-byte lane); shiftRight4 (of 16-bit
// units), shuffle (bytes by index within each lane), subsUnsigned (saturating
// byte subtraction); prevBytes<N> (each byte's Nth predecessor, the last bytes
// of the vector before it first); topBits, testAny (bytes where a & b is not
// zero), any (whether any byte is not zero), below and between (bytes as
// signed values against bounds, excluded), testNone (bytes where a & b is
// zero), testAnyLow (testAny where b has no byte's top bit set, which some
// builds read in fewer steps), bitSet<B> (bytes with bit B set), anyAnd
// (whether a & b is not zero anywhere); loadBlock (a block's first and
// last vector, one and the same where a vector is the block; the bytes from
// `realLen` on read as zero). &, | and ^ are the compiler's own on vectors.
template <size_t Width> struct WideVectors;

namespace wide {

// A build's vector, its bits of one bit per byte and its vectors per 64-byte
// block, read from its operations.
template <typename V> using VecOf = decltype(V::zero());
template <typename V> using BitsOf = decltype(V::topBits(V::zero()));
template <typename V> constexpr size_t kPerBlock = 64 / sizeof(VecOf<V>);

// Each byte's table entry by its high half and by its low half.
template <typename V> inline VecOf<V> byHigh(VecOf<V> table, VecOf<V> v, VecOf<V> nibble)
{
    return V::shuffle(table, V::shiftRight4(v) & nibble);
}
template <typename V> inline VecOf<V> byLow(VecOf<V> table, VecOf<V> v, VecOf<V> nibble)
{
    return V::shuffle(table, v & nibble);
}

// The UTF-8 error bits of a vector following `prev`.
template <typename V> inline VecOf<V> utf8Errors(VecOf<V> input, VecOf<V> prev)
{
    using namespace utf8lookup;
    using Vec = VecOf<V>;
    const Vec nibble = V::splat(0x0F);
    const Vec prev1 = V::template prevBytes<1>(input, prev);
    const Vec special = byHigh<V>(V::lanes16(byte1High), prev1, nibble) & byLow<V>(V::lanes16(byte1Low), prev1, nibble)
        & byHigh<V>(V::lanes16(byte2High), input, nibble);
    const Vec third = V::subsUnsigned(V::template prevBytes<2>(input, prev), V::splat(kNeedsThird - 0x80));
    const Vec fourth = V::subsUnsigned(V::template prevBytes<3>(input, prev), V::splat(kNeedsFourth - 0x80));
    return ((third | fourth) & V::splat(0x80)) ^ special;
}

// Non-zero where the last bytes of `input` start a sequence that needs more.
template <typename V> inline VecOf<V> utf8Incomplete(VecOf<V> input)
{
    constexpr size_t kWidth = sizeof(VecOf<V>);
    struct Limits
    {
        alignas(kWidth) uint8_t bytes[kWidth];
    };
    // Every byte passes but the last three, where a lead that needs more
    // bytes than the vector has left does not.
    static constexpr Limits limits = [] {
        using namespace utf8lookup;
        Limits l{};
        for (size_t i = 0; i < kWidth; ++i)
            l.bytes[i] = 0xFF;
        l.bytes[kWidth - 3] = kNeedsFourth - 1;
        l.bytes[kWidth - 2] = kNeedsThird - 1;
        l.bytes[kWidth - 1] = kNeedsSecond - 1;
        return l;
    }();
    return V::subsUnsigned(input, V::loadAligned(limits.bytes));
}

} // namespace wide

// Whether the `realLen` bytes at q (`high`: those of 128 and above) can
// follow the bytes checked before them, whose state `s` carries on.
// Each build's file defines WideUtf8Check::check with it: a definition
// declared in the file's region is compiled for the build, and takes this
// function inline.
template <size_t Width>
inline bool checkUtf8(WideUtf8State<Width> &s, const unsigned char *q, size_t realLen, uint64_t high)
{
    using V = WideVectors<Width>;
    using Tail = typename WideUtf8State<Width>::Tail;
    using Vec = wide::VecOf<V>;
    // A block is one vector or two.
    constexpr bool kTwo = wide::kPerBlock<V> == 2;
    if (!high) {
        // ASCII only: fine unless a sequence before it was left open. After
        // ASCII nothing is open, and the state stays as it is.
        if (s.ascii)
            return true;
        if (V::any(V::loadAligned(s.incomplete)))
            return false;
        V::storeAligned(s.prev, V::zero());
        s.tail = Tail::Whole;
        s.ascii = true;
        return true;
    }
    s.ascii = false;
    if (realLen == 64 && s.tail != Tail::Other) {
        // Most text beyond ASCII in Latin scripts is two-byte characters:
        // well formed when each lead C2 to DF is followed by one continuation
        // byte and each continuation byte follows such a lead. As signed
        // bytes, continuations are -128 to -65 and two-byte leads -62 to -33.
        const Vec first = V::load(q), last = kTwo ? V::load(q + Width) : first;
        uint64_t cont = V::below(first, -64), lead = V::between(first, -63, -32);
        if constexpr (kTwo) {
            cont |= uint64_t(V::below(last, -64)) << Width;
            lead |= uint64_t(V::between(last, -63, -32)) << Width;
        }
        const uint64_t carry = s.tail == Tail::TwoByteLead;
        if (high == (cont | lead) && cont == ((lead << 1) | carry)) {
            // The wide check's state, for blocks that need it.
            V::storeAligned(s.prev, last);
            V::storeAligned(s.incomplete, wide::utf8Incomplete<V>(last));
            s.tail = lead >> 63 ? Tail::TwoByteLead : Tail::Whole;
            return true;
        }
    }
    // The content may end inside the block: what follows is not part of it.
    Vec first, last;
    V::loadBlock(q, realLen, first, last);
    Vec err = wide::utf8Errors<V>(first, V::loadAligned(s.prev));
    if constexpr (kTwo)
        err = err | wide::utf8Errors<V>(last, first);
    V::storeAligned(s.prev, last);
    const Vec open = wide::utf8Incomplete<V>(last);
    V::storeAligned(s.incomplete, open);
    s.tail = V::any(open) ? Tail::Other : Tail::Whole;
    return !V::any(err);
}

// The tables and class bits of the classification, set up once for a run of
// blocks and kept in registers: left to itself, the compiler builds each
// constant again for every block, on the same port as the look-ups.
template <size_t Width> class WideClassifier
{
    using V = WideVectors<Width>;
    using Vec = wide::VecOf<V>;
    using Bits = wide::BitsOf<V>;
    static constexpr size_t kPerBlock = wide::kPerBlock<V>;

public:
    WideClassifier(bool utf8, const uint8_t (&letters)[16])
        : high_(V::lanes16(nibble::kHigh)), low_(V::lanes16(nibble::kLow)), nibble_(V::splat(0x0F)),
          sep_(V::splat(nibble::kEndsWord)), notCounted_(V::splat(nibble::notCounted(utf8))),
          ctl_(V::splat(nibble::kControl)), ignored_(V::splat(nibble::notCounted(utf8) & ~nibble::kEndsWord)),
          odd_(V::splat((nibble::notCounted(utf8) & ~nibble::kEndsWord) | nibble::kControl)),
          nul_(V::splat(nibble::kNul)), heldHigh_(V::lanes16(LetterSet::kBitOfHigh)), heldLow_(V::lanes16(letters))
    {
        // All at once, as one statement: the compiler then keeps all of them
        // in registers through the loop. ("v": any vector register the
        // build's instructions can name.)
        asm(""
            : "+v"(high_), "+v"(low_), "+v"(nibble_), "+v"(sep_), "+v"(notCounted_), "+v"(ctl_), "+v"(ignored_),
              "+v"(odd_), "+v"(nul_), "+v"(heldHigh_), "+v"(heldLow_));
    }

    // The block a vector at a time, one table look-up per half-byte. With
    // kHeld, `held` gets the block's ASCII bytes that the letter table holds,
    // looked up from the same half-bytes. Punctuation, control characters
    // and NUL are rare: the whole block is tested for each once, and only
    // where there are some are their masks made.
    Masks classify(const unsigned char *q) const
    {
        uint64_t none = 0;
        return classify<false>(q, none);
    }
    template <bool kHeld> Masks classify(const unsigned char *q, uint64_t &held) const
    {
        Masks m{0, 0, 0, 0, 0, 0};
        Vec cls[kPerBlock];
        Vec any = V::zero();
        for (size_t k = 0; k < kPerBlock; ++k) {
            const Vec v = V::load(q + Width * k);
            const Vec hi = V::shiftRight4(v) & nibble_, lo = v & nibble_;
            cls[k] = V::shuffle(high_, hi) & V::shuffle(low_, lo);
            any = any | cls[k];
            const size_t shift = Width * k;
            m.sep |= uint64_t(V::testAnyLow(cls[k], sep_)) << shift;
            m.high |= uint64_t(V::topBits(v)) << shift;
            if constexpr (kHeld) {
                const Vec bits = V::shuffle(heldHigh_, hi) & V::shuffle(heldLow_, lo);
                const uint64_t h = uint64_t(V::testAny(bits, bits)) << shift;
                held = k == 0 ? h : held | h;
            }
        }
        // Without punctuation, control characters or (in UTF-8) bytes that
        // carry on a character, every byte but a separator counts.
        if (!V::anyAnd(any, odd_)) [[likely]] {
            m.cnt = ~m.sep;
            return m;
        }
        if (V::anyAnd(any, ignored_)) {
            for (size_t k = 0; k < kPerBlock; ++k)
                m.cnt |= uint64_t(V::testNone(cls[k], notCounted_)) << (Width * k);
        } else {
            // Control characters count (where they are not trimmed).
            m.cnt = ~m.sep;
        }
        if (V::anyAnd(any, ctl_)) {
            // Line ends matter only to the trimming of control characters.
            // Both come from one mask of the two, whose separators are the
            // line ends. (Its class bits are set up here, off the common path:
            // a register kept for them all along would push out another.)
            const Vec hardBits = V::splat(nibble::kControl | nibble::kEol);
            uint64_t hard = 0;
            for (size_t k = 0; k < kPerBlock; ++k)
                hard |= uint64_t(V::testAnyLow(cls[k], hardBits)) << (Width * k);
            m.ctl = hard & ~m.sep;
            m.eol = hard & m.sep;
            if (V::anyAnd(any, nul_)) [[unlikely]] {
                for (size_t k = 0; k < kPerBlock; ++k)
                    m.nul |= uint64_t(V::testAny(cls[k], nul_)) << (Width * k);
            }
        }
        return m;
    }

private:
    // ignored_: the bytes that neither separate nor count; odd_: those and the control characters.
    static_assert(((nibble::kEndsWord | nibble::kControl) & 0x80) == 0, "testAnyLow reads no top bit");
    Vec high_, low_, nibble_, sep_, notCounted_, ctl_, ignored_, odd_, nul_, heldHigh_, heldLow_;
};

// What the block loop asks of a build, the same for both widths but its name.
template <ScanBuild Build, size_t Width> struct WideBuild
{
    static constexpr ScanBuild kBuild = Build;
    using Utf8Check = WideUtf8Check<Width>;
    using Classifier = WideClassifier<Width>;
    static constexpr bool kGathersBits = true;
    static uint64_t pext(uint64_t bits, uint64_t mask) { return _pext_u64(bits, mask); }
    static uint64_t pdep(uint64_t bits, uint64_t mask) { return _pdep_u64(bits, mask); }
    static constexpr bool kFiltersLetters = true;
};

// The two builds. Each file instantiates the block loop for its own alone,
// inside its region.
struct Avx2Build : WideBuild<ScanBuild::Avx2, 32>
{
};
struct Avx512Build : WideBuild<ScanBuild::Avx512, 64>
{
};

} // namespace quorvella
