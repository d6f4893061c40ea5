// The AVX2 build of the block loop (x86-64-v3): bytes classified by half-byte tables, UTF-8 checked 32 bytes at a time.
#include "blockloop.h"
#include "nibbleclasses.h"
#include "targetregion.h"
#include "utf8lookup.h"

#if QUORVELLA_WIDE_BUILDS
#include <immintrin.h>

QUORVELLA_TARGET_REGION("arch=x86-64-v3")

#include "widebuild.h"

namespace quorvella {

// Two 32-byte vectors a block.
template <> struct WideVectors<32>
{
    static __m256i load(const unsigned char *q) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q)); }
    static __m256i loadAligned(const unsigned char *q)
    {
        return _mm256_load_si256(reinterpret_cast<const __m256i *>(q));
    }
    static void storeAligned(unsigned char *q, __m256i v) { _mm256_store_si256(reinterpret_cast<__m256i *>(q), v); }
    static __m256i zero() { return _mm256_setzero_si256(); }
    static __m256i splat(int b) { return _mm256_set1_epi8(static_cast<char>(b)); }
    static __m256i lanes16(const uint8_t (&t)[16])
    {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(t)));
    }
    static __m256i shiftRight4(__m256i v) { return _mm256_srli_epi16(v, 4); }
    static __m256i shuffle(__m256i table, __m256i index) { return _mm256_shuffle_epi8(table, index); }
    static __m256i subsUnsigned(__m256i a, __m256i b) { return _mm256_subs_epu8(a, b); }
    template <int N> static __m256i prevBytes(__m256i input, __m256i prev)
    {
        return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(prev, input, 0x21), 16 - N);
    }

    static uint32_t topBits(__m256i v) { return uint32_t(_mm256_movemask_epi8(v)); }
    static uint32_t testAny(__m256i a, __m256i b) { return ~topBits(_mm256_cmpeq_epi8(a & b, zero())); }
    static uint32_t testNone(__m256i a, __m256i b) { return topBits(_mm256_cmpeq_epi8(a & b, zero())); }
    // A byte of a & b without its top bit is above zero as a signed byte: no inversion.
    static uint32_t testAnyLow(__m256i a, __m256i b) { return topBits(_mm256_cmpgt_epi8(a & b, zero())); }
    // The bit shifted to the top of its byte, where the byte's mask reads it.
    template <int B> static uint32_t bitSet(__m256i v) { return topBits(_mm256_slli_epi16(v, 7 - B)); }
    static bool any(__m256i v) { return !_mm256_testz_si256(v, v); }
    static bool anyAnd(__m256i a, __m256i b) { return !_mm256_testz_si256(a, b); }
    static uint32_t below(__m256i v, int bound) { return topBits(_mm256_cmpgt_epi8(splat(bound), v)); }
    static uint32_t between(__m256i v, int lo, int hi)
    {
        return topBits(_mm256_cmpgt_epi8(v, splat(lo)) & _mm256_cmpgt_epi8(splat(hi), v));
    }

    // The second vector the block's last.
    static void loadBlock(const unsigned char *q, size_t realLen, __m256i &first, __m256i &last)
    {
        alignas(32) unsigned char cut[64];
        if (realLen < 64) {
            std::memset(cut, 0, sizeof cut);
            std::memcpy(cut, q, realLen);
            q = cut;
        }
        first = load(q);
        last = load(q + 32);
    }
};

template <> inline bool Avx2Utf8Check::check(const unsigned char *q, size_t realLen, uint64_t high)
{
    return checkUtf8(state_, q, realLen, high);
}

template size_t Scanner::scanBlocksWith<Avx2Build>(size_t end);
template Masks classifyBlockWith<Avx2Build>(const unsigned char *q, bool utf8);

} // namespace quorvella

QUORVELLA_END_TARGET_REGION

#endif
