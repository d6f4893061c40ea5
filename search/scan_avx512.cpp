// The AVX-512 build of the block loop (x86-64-v4): each class read straight into a mask, UTF-8 checked 64 bytes at a
// time.
#include "blockloop.h"
#include "nibbleclasses.h"
#include "targetregion.h"
#include "utf8lookup.h"

#if QUORVELLA_WIDE_BUILDS
#include <immintrin.h>

QUORVELLA_TARGET_REGION("arch=x86-64-v4")

namespace quorvella {

namespace {

// A 16-byte table in each lane of a 64-byte vector. (The unmasked broadcast
// draws a false warning from GCC 12.)
inline __m512i lanes16(const uint8_t (&t)[16])
{
    return _mm512_mask_broadcast_i32x4(_mm512_setzero_si512(), 0xFFFF,
                                       _mm_loadu_si128(reinterpret_cast<const __m128i *>(t)));
}

// Each byte's table entry by its high half and by its low half.
inline __m512i byHigh(__m512i table, __m512i v)
{
    return _mm512_shuffle_epi8(table, _mm512_and_si512(_mm512_srli_epi16(v, 4), _mm512_set1_epi8(0x0F)));
}
inline __m512i byLow(__m512i table, __m512i v)
{
    return _mm512_shuffle_epi8(table, _mm512_and_si512(v, _mm512_set1_epi8(0x0F)));
}

// Each byte's Nth predecessor, the last bytes of `prev` before the first.
template <int N> inline __m512i prevBytes(__m512i input, __m512i prev)
{
    // Each 16-byte lane beside the one before it (the last of `prev` before the first).
    const __m512i joined = _mm512_permutex2var_epi64(input, _mm512_set_epi64(5, 4, 3, 2, 1, 0, 15, 14), prev);
    return _mm512_alignr_epi8(input, joined, 16 - N);
}

// The UTF-8 error bits of 64 bytes following `prev`.
inline __m512i utf8Errors(__m512i input, __m512i prev)
{
    using namespace utf8lookup;
    const __m512i prev1 = prevBytes<1>(input, prev);
    const __m512i special
        = _mm512_and_si512(_mm512_and_si512(byHigh(lanes16(byte1High), prev1), byLow(lanes16(byte1Low), prev1)),
                           byHigh(lanes16(byte2High), input));
    const __m512i third
        = _mm512_subs_epu8(prevBytes<2>(input, prev), _mm512_set1_epi8(static_cast<char>(kNeedsThird - 0x80)));
    const __m512i fourth
        = _mm512_subs_epu8(prevBytes<3>(input, prev), _mm512_set1_epi8(static_cast<char>(kNeedsFourth - 0x80)));
    const __m512i must23 = _mm512_and_si512(_mm512_or_si512(third, fourth), _mm512_set1_epi8(static_cast<char>(0x80)));
    return _mm512_xor_si512(must23, special);
}

// Non-zero where the last bytes of `input` start a sequence that needs more.
inline __m512i utf8Incomplete(__m512i input)
{
    using namespace utf8lookup;
    // Laid out by hand as a table.
    // clang-format off
    alignas(64) static constexpr uint8_t limit[64] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        kNeedsFourth - 1, kNeedsThird - 1, kNeedsSecond - 1};
    // clang-format on
    return _mm512_subs_epu8(input, _mm512_load_si512(limit));
}

} // namespace

struct Avx512Build
{
    static constexpr ScanBuild kBuild = ScanBuild::Avx512;
    using Utf8Check = Avx512Utf8Check;
    static constexpr bool kLineEnds = true;
    static constexpr bool kGathersBits = true;
    static uint64_t pext(uint64_t bits, uint64_t mask) { return _pext_u64(bits, mask); }
    static uint64_t pdep(uint64_t bits, uint64_t mask) { return _pdep_u64(bits, mask); }
    static constexpr bool kFiltersLetters = true;

    // The tables and class bits of the classification, set up once for a
    // run of blocks and kept in registers: left to itself, the compiler
    // builds each constant again for every block, on the same port as the
    // look-ups.
    class Classifier
    {
    public:
        Classifier(bool utf8, const uint8_t (&letters)[16])
            : high_(lanes16(nibble::kHigh)), low_(lanes16(nibble::kLow)), nibble_(_mm512_set1_epi8(0x0F)),
              sep_(_mm512_set1_epi8(nibble::kEndsWord)),
              notCounted_(_mm512_set1_epi8(static_cast<char>(nibble::notCounted(utf8)))),
              ctl_(_mm512_set1_epi8(nibble::kControl)), eol_(_mm512_set1_epi8(nibble::kEol)),
              nul_(_mm512_set1_epi8(static_cast<char>(nibble::kNul))), heldHigh_(lanes16(LetterSet::kBitOfHigh)),
              heldLow_(lanes16(letters))
        {
            asm("" : "+v"(high_), "+v"(low_), "+v"(nibble_), "+v"(sep_), "+v"(notCounted_), "+v"(ctl_), "+v"(eol_),
                "+v"(nul_), "+v"(heldHigh_), "+v"(heldLow_));
        }

        // The block in one vector, one table look-up per half-byte.
        Masks classify(const unsigned char *q) const
        {
            const __m512i v = _mm512_loadu_si512(q);
            const __m512i cls = _mm512_and_si512(byHigh(high_, v), byLow(low_, v));
            Masks m{0, 0, 0, 0, 0, 0};
            m.sep = _mm512_test_epi8_mask(cls, sep_);
            m.cnt = ~_mm512_test_epi8_mask(cls, notCounted_);
            m.ctl = _mm512_test_epi8_mask(cls, ctl_);
            m.high = _mm512_movepi8_mask(v);
            m.eol = _mm512_test_epi8_mask(cls, eol_);
            if (m.ctl | m.high) [[unlikely]]
                m.nul = _mm512_test_epi8_mask(cls, nul_);
            return m;
        }

        // The block's ASCII bytes that the letter table holds.
        uint64_t held(const unsigned char *q) const
        {
            const __m512i v = _mm512_loadu_si512(q);
            const __m512i bits = _mm512_and_si512(byHigh(heldHigh_, v), byLow(heldLow_, v));
            return _mm512_test_epi8_mask(bits, bits);
        }

    private:
        __m512i byHigh(__m512i table, __m512i v) const
        {
            return _mm512_shuffle_epi8(table, _mm512_and_si512(_mm512_srli_epi16(v, 4), nibble_));
        }
        __m512i byLow(__m512i table, __m512i v) const
        {
            return _mm512_shuffle_epi8(table, _mm512_and_si512(v, nibble_));
        }

        __m512i high_, low_, nibble_, sep_, notCounted_, ctl_, eol_, nul_, heldHigh_, heldLow_;
    };
};

template <> inline bool Avx512Utf8Check::check(const unsigned char *q, size_t realLen, uint64_t high)
{
    const __m512i pending = _mm512_load_si512(incomplete_);
    if (!high) {
        // ASCII only: fine unless a sequence before it was left open.
        if (_mm512_test_epi8_mask(pending, pending))
            return false;
        _mm512_store_si512(prev_, _mm512_setzero_si512());
        tail_ = Tail::Whole;
        return true;
    }
    if (realLen == 64 && tail_ != Tail::Other) {
        // Two-byte characters only, as in the AVX2 build.
        const __m512i v = _mm512_loadu_si512(q);
        const uint64_t cont = _mm512_cmplt_epi8_mask(v, _mm512_set1_epi8(-64));
        const uint64_t lead
            = _mm512_cmpgt_epi8_mask(v, _mm512_set1_epi8(-63)) & _mm512_cmplt_epi8_mask(v, _mm512_set1_epi8(-32));
        const uint64_t carry = tail_ == Tail::TwoByteLead;
        if (high == (cont | lead) && cont == ((lead << 1) | carry)) {
            _mm512_store_si512(prev_, v);
            _mm512_store_si512(incomplete_, utf8Incomplete(v));
            tail_ = lead >> 63 ? Tail::TwoByteLead : Tail::Whole;
            return true;
        }
    }
    // The content may end inside the block: what follows is not part of it.
    const __m512i v = _mm512_maskz_loadu_epi8(realLen >= 64 ? ~uint64_t(0) : (uint64_t(1) << realLen) - 1, q);
    const __m512i err = utf8Errors(v, _mm512_load_si512(prev_));
    _mm512_store_si512(prev_, v);
    const __m512i open = utf8Incomplete(v);
    _mm512_store_si512(incomplete_, open);
    tail_ = _mm512_test_epi8_mask(open, open) ? Tail::Other : Tail::Whole;
    return _mm512_test_epi8_mask(err, err) == 0;
}

template size_t Scanner::scanBlocksWith<Avx512Build>(size_t end);
template Masks classifyBlockWith<Avx512Build>(const unsigned char *q, bool utf8);

} // namespace quorvella

QUORVELLA_END_TARGET_REGION

#endif
