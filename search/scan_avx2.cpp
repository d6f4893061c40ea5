// The AVX2 build of the block loop (x86-64-v3): bytes classified by half-byte tables, UTF-8 checked 32 bytes at a time.
#include "blockloop.h"
#include "nibbleclasses.h"
#include "targetregion.h"
#include "utf8lookup.h"

#if QUORVELLA_WIDE_BUILDS
#include <immintrin.h>

QUORVELLA_TARGET_REGION("arch=x86-64-v3")

namespace quorvella {

namespace {

// A 16-byte table in both lanes of a 32-byte vector.
inline __m256i lanes16(const uint8_t (&t)[16])
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(t)));
}

// Each byte's table entry by its high half and by its low half.
inline __m256i byHigh(__m256i table, __m256i v)
{
    return _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F)));
}
inline __m256i byLow(__m256i table, __m256i v)
{
    return _mm256_shuffle_epi8(table, _mm256_and_si256(v, _mm256_set1_epi8(0x0F)));
}

// Each byte's Nth predecessor, the last bytes of `prev` before the first.
template <int N> inline __m256i prevBytes(__m256i input, __m256i prev)
{
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(prev, input, 0x21), 16 - N);
}

// The UTF-8 error bits of 32 bytes following `prev`.
inline __m256i utf8Errors(__m256i input, __m256i prev)
{
    using namespace utf8lookup;
    const __m256i prev1 = prevBytes<1>(input, prev);
    const __m256i special
        = _mm256_and_si256(_mm256_and_si256(byHigh(lanes16(byte1High), prev1), byLow(lanes16(byte1Low), prev1)),
                           byHigh(lanes16(byte2High), input));
    const __m256i third
        = _mm256_subs_epu8(prevBytes<2>(input, prev), _mm256_set1_epi8(static_cast<char>(kNeedsThird - 0x80)));
    const __m256i fourth
        = _mm256_subs_epu8(prevBytes<3>(input, prev), _mm256_set1_epi8(static_cast<char>(kNeedsFourth - 0x80)));
    const __m256i must23 = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
    return _mm256_xor_si256(must23, special);
}

// Non-zero where the last bytes of `input` start a sequence that needs more.
inline __m256i utf8Incomplete(__m256i input)
{
    using namespace utf8lookup;
    const __m256i limit = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                           -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(kNeedsFourth - 1),
                                           static_cast<char>(kNeedsThird - 1), static_cast<char>(kNeedsSecond - 1));
    return _mm256_subs_epu8(input, limit);
}

// One bit per byte of two 32-byte halves: the top bit of each.
inline uint64_t topBits(__m256i lo, __m256i hi)
{
    return uint64_t(uint32_t(_mm256_movemask_epi8(lo))) | uint64_t(uint32_t(_mm256_movemask_epi8(hi))) << 32;
}

} // namespace

struct Avx2Build
{
    static constexpr ScanBuild kBuild = ScanBuild::Avx2;
    using Utf8Check = Avx2Utf8Check;
    static constexpr bool kLineEnds = true;
    static constexpr bool kGathersBits = true;
    static uint64_t pext(uint64_t bits, uint64_t mask) { return _pext_u64(bits, mask); }
    static uint64_t pdep(uint64_t bits, uint64_t mask) { return _pdep_u64(bits, mask); }
    static constexpr bool kFiltersLetters = true;

    // The tables and class bits of the classification, set up once for a
    // run of blocks and kept in registers: left to itself, the compiler
    // builds each constant again for every block.
    class Classifier
    {
    public:
        Classifier(bool utf8, const uint8_t (&letters)[16])
            : high_(lanes16(nibble::kHigh)), low_(lanes16(nibble::kLow)), nibble_(_mm256_set1_epi8(0x0F)),
              sep_(_mm256_set1_epi8(nibble::kEndsWord)),
              notCounted_(_mm256_set1_epi8(static_cast<char>(nibble::notCounted(utf8)))),
              ctl_(_mm256_set1_epi8(nibble::kControl)), eol_(_mm256_set1_epi8(nibble::kEol)),
              nul_(_mm256_set1_epi8(static_cast<char>(nibble::kNul))), heldHigh_(lanes16(LetterSet::kBitOfHigh)),
              heldLow_(lanes16(letters))
        {
            asm("" : "+x"(high_), "+x"(low_), "+x"(nibble_), "+x"(sep_), "+x"(notCounted_), "+x"(ctl_), "+x"(eol_),
                "+x"(nul_), "+x"(heldHigh_), "+x"(heldLow_));
        }

        // The block in two 32-byte halves, one table look-up per half-byte.
        Masks classify(const unsigned char *q) const
        {
            Masks m{0, 0, 0, 0, 0, 0};
            __m256i cls[2];
            for (int k = 0; k < 2; ++k) {
                const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q + 32 * k));
                cls[k] = _mm256_and_si256(byHigh(high_, v), byLow(low_, v));
                const unsigned shift = 32 * k;
                m.sep |= uint64_t(anyOf(cls[k], sep_)) << shift;
                m.cnt |= uint64_t(~anyOf(cls[k], notCounted_)) << shift;
                m.ctl |= uint64_t(anyOf(cls[k], ctl_)) << shift;
                m.high |= uint64_t(uint32_t(_mm256_movemask_epi8(v))) << shift;
                m.eol |= uint64_t(anyOf(cls[k], eol_)) << shift;
            }
            if (m.ctl | m.high) [[unlikely]] {
                for (int k = 0; k < 2; ++k)
                    m.nul |= uint64_t(anyOf(cls[k], nul_)) << (32 * k);
            }
            return m;
        }

        // The block's ASCII bytes that the letter table holds.
        uint64_t held(const unsigned char *q) const
        {
            uint64_t m = 0;
            for (int k = 0; k < 2; ++k) {
                const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q + 32 * k));
                const __m256i bits = _mm256_and_si256(byHigh(heldHigh_, v), byLow(heldLow_, v));
                m |= uint64_t(~uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bits, _mm256_setzero_si256()))))
                    << (32 * k);
            }
            return m;
        }

    private:
        // The byte positions of a vector of class bits with any of those in `classes`.
        static uint32_t anyOf(__m256i cls, __m256i classes)
        {
            const __m256i hit = _mm256_and_si256(cls, classes);
            return ~uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hit, _mm256_setzero_si256())));
        }
        __m256i byHigh(__m256i table, __m256i v) const
        {
            return _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble_));
        }
        __m256i byLow(__m256i table, __m256i v) const
        {
            return _mm256_shuffle_epi8(table, _mm256_and_si256(v, nibble_));
        }

        __m256i high_, low_, nibble_, sep_, notCounted_, ctl_, eol_, nul_, heldHigh_, heldLow_;
    };
};

template <> inline bool Avx2Utf8Check::check(const unsigned char *q, size_t realLen, uint64_t high)
{
    const __m256i pending = _mm256_load_si256(reinterpret_cast<const __m256i *>(incomplete_));
    if (!high) {
        // ASCII only: fine unless a sequence before it was left open.
        if (!_mm256_testz_si256(pending, pending))
            return false;
        _mm256_store_si256(reinterpret_cast<__m256i *>(prev_), _mm256_setzero_si256());
        tail_ = Tail::Whole;
        return true;
    }
    if (realLen == 64 && tail_ != Tail::Other) {
        // Most text beyond ASCII in Latin scripts is two-byte characters:
        // well formed when each lead C2 to DF is followed by one continuation
        // byte and each continuation byte follows such a lead.
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q + 32));
        // As signed bytes: continuations are -128 to -65, two-byte leads -62 to -33.
        const __m256i contEnd = _mm256_set1_epi8(-64), leadStart = _mm256_set1_epi8(-63),
                      leadEnd = _mm256_set1_epi8(-32);
        const uint64_t cont = topBits(_mm256_cmpgt_epi8(contEnd, a), _mm256_cmpgt_epi8(contEnd, b));
        const uint64_t lead = topBits(_mm256_and_si256(_mm256_cmpgt_epi8(a, leadStart), _mm256_cmpgt_epi8(leadEnd, a)),
                                      _mm256_and_si256(_mm256_cmpgt_epi8(b, leadStart), _mm256_cmpgt_epi8(leadEnd, b)));
        const uint64_t carry = tail_ == Tail::TwoByteLead;
        if (high == (cont | lead) && cont == ((lead << 1) | carry)) {
            // The wide check's state, for blocks that need it.
            _mm256_store_si256(reinterpret_cast<__m256i *>(prev_), b);
            _mm256_store_si256(reinterpret_cast<__m256i *>(incomplete_), utf8Incomplete(b));
            tail_ = lead >> 63 ? Tail::TwoByteLead : Tail::Whole;
            return true;
        }
    }
    alignas(32) unsigned char cut[64];
    if (realLen < 64) {
        // The content ends inside the block: what follows is not part of it.
        std::memset(cut, 0, sizeof cut);
        std::memcpy(cut, q, realLen);
        q = cut;
    }
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q + 32));
    const __m256i prev = _mm256_load_si256(reinterpret_cast<const __m256i *>(prev_));
    const __m256i err = _mm256_or_si256(utf8Errors(a, prev), utf8Errors(b, a));
    _mm256_store_si256(reinterpret_cast<__m256i *>(prev_), b);
    const __m256i open = utf8Incomplete(b);
    _mm256_store_si256(reinterpret_cast<__m256i *>(incomplete_), open);
    tail_ = _mm256_testz_si256(open, open) ? Tail::Whole : Tail::Other;
    return _mm256_testz_si256(err, err);
}

template size_t Scanner::scanBlocksWith<Avx2Build>(size_t end);
template Masks classifyBlockWith<Avx2Build>(const unsigned char *q, bool utf8);

} // namespace quorvella

QUORVELLA_END_TARGET_REGION

#endif
