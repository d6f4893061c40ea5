// The AVX-512 build of the block loop (x86-64-v4): each class read straight into a mask, UTF-8 checked 64 bytes at a
// time.
#include "blockloop.h"
#include "nibbleclasses.h"
#include "targetregion.h"
#include "utf8lookup.h"

#if QUORVELLA_WIDE_BUILDS
#include <immintrin.h>

QUORVELLA_TARGET_REGION("arch=x86-64-v4")

#include "widebuild.h"

namespace quorvella {

// One 64-byte vector a block, its comparisons straight into masks.
template <> struct WideVectors<64>
{
    static __m512i load(const unsigned char *q) { return _mm512_loadu_si512(q); }
    static __m512i loadAligned(const unsigned char *q) { return _mm512_load_si512(q); }
    static void storeAligned(unsigned char *q, __m512i v) { _mm512_store_si512(q, v); }
    static __m512i zero() { return _mm512_setzero_si512(); }
    static __m512i splat(int b) { return _mm512_set1_epi8(static_cast<char>(b)); }
    // (The unmasked broadcast draws a false warning from GCC 12.)
    static __m512i lanes16(const uint8_t (&t)[16])
    {
        return _mm512_mask_broadcast_i32x4(zero(), 0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i *>(t)));
    }
    static __m512i shiftRight4(__m512i v) { return _mm512_srli_epi16(v, 4); }
    static __m512i shuffle(__m512i table, __m512i index) { return _mm512_shuffle_epi8(table, index); }
    static __m512i subsUnsigned(__m512i a, __m512i b) { return _mm512_subs_epu8(a, b); }
    template <int N> static __m512i prevBytes(__m512i input, __m512i prev)
    {
        // Each 16-byte lane beside the one before it (the last of `prev` before the first).
        const __m512i joined = _mm512_permutex2var_epi64(input, _mm512_set_epi64(5, 4, 3, 2, 1, 0, 15, 14), prev);
        return _mm512_alignr_epi8(input, joined, 16 - N);
    }

    static uint64_t topBits(__m512i v) { return _mm512_movepi8_mask(v); }
    static uint64_t testAny(__m512i a, __m512i b) { return _mm512_test_epi8_mask(a, b); }
    static uint64_t testNone(__m512i a, __m512i b) { return _mm512_testn_epi8_mask(a, b); }
    static uint64_t testAnyLow(__m512i a, __m512i b) { return _mm512_test_epi8_mask(a, b); }
    template <int B> static uint64_t bitSet(__m512i v) { return _mm512_movepi8_mask(_mm512_slli_epi16(v, 7 - B)); }
    static bool any(__m512i v) { return testAny(v, v) != 0; }
    static bool anyAnd(__m512i a, __m512i b) { return testAny(a, b) != 0; }
    static uint64_t below(__m512i v, int bound) { return _mm512_cmplt_epi8_mask(v, splat(bound)); }
    static uint64_t between(__m512i v, int lo, int hi)
    {
        return _mm512_cmpgt_epi8_mask(v, splat(lo)) & _mm512_cmplt_epi8_mask(v, splat(hi));
    }

    // The one vector both the block's first and its last.
    static void loadBlock(const unsigned char *q, size_t realLen, __m512i &first, __m512i &last)
    {
        first = last = _mm512_maskz_loadu_epi8(realLen >= 64 ? ~uint64_t(0) : (uint64_t(1) << realLen) - 1, q);
    }
};

template <> inline bool Avx512Utf8Check::check(const unsigned char *q, size_t realLen, uint64_t high)
{
    return checkUtf8(state_, q, realLen, high);
}

template size_t Scanner::scanBlocksWith<Avx512Build>(size_t end);
template Masks classifyBlockWith<Avx512Build>(const unsigned char *q, bool utf8);

} // namespace quorvella

QUORVELLA_END_TARGET_REGION

#endif
