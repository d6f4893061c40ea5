// The portable build of the block loop: SSE2 classification where there is SSE2 (every x86-64), the UTF-8 check byte by
// byte.
#include "blockloop.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvella {

struct PortableBuild
{
    static constexpr ScanBuild kBuild = ScanBuild::Portable;
    using Utf8Check = PortableUtf8Check;
    static constexpr bool kGathersBits = false;
    static constexpr bool kFiltersLetters = false;
    static Masks classify(const unsigned char *q, bool utf8);

    class Classifier
    {
    public:
        Classifier(bool utf8, const uint8_t (&)[16]) : utf8_(utf8) { }
        Masks classify(const unsigned char *q) const { return PortableBuild::classify(q, utf8_); }
        // No letter table here: `held` is left as it is.
        template <bool kHeld> Masks classify(const unsigned char *q, uint64_t &) const
        {
            return PortableBuild::classify(q, utf8_);
        }

    private:
        bool utf8_;
    };
};

#if defined(__SSE2__)
// SSE2 compares bytes as signed: 0x80 to 0xBF are the bytes below (signed)
// 0xC0, and 0 to 31 those both below 32 and above -1.
static_assert(holdsForEveryByte([](unsigned char b) {
    const auto s = static_cast<signed char>(b);
    return (s < static_cast<signed char>(0xC0)) == isUtf8Continuation(b)
        && (s < 32 && s > -1 && !isLineEnd(b)) == isControl(b);
}));

inline Masks PortableBuild::classify(const unsigned char *q, bool utf8)
{
    const __m128i space = _mm_set1_epi8(' '), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    const __m128i two = _mm_set1_epi8(2), one = _mm_set1_epi8(1);
    const __m128i dot = _mm_set1_epi8('.'), semi = _mm_set1_epi8(';');
    const __m128i c32 = _mm_set1_epi8(32), minus1 = _mm_set1_epi8(-1);
    const __m128i contLimit = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i contOn = utf8 ? minus1 : _mm_setzero_si128();
    Masks m{0, 0, 0, 0, 0, 0};
    __m128i v[4], oddAny = _mm_setzero_si128();
    for (int k = 0; k < 4; ++k) {
        v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 16 * k));
        const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v[k], cr), _mm_cmpeq_epi8(v[k], lf));
        const __m128i sep = _mm_or_si128(ends, _mm_cmpeq_epi8(v[k], space));
        const __m128i punct
            = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v[k], two), dot), _mm_cmpeq_epi8(_mm_or_si128(v[k], one), semi));
        const __m128i cont = _mm_and_si128(_mm_cmplt_epi8(v[k], contLimit), contOn);
        const __m128i notCounted = _mm_or_si128(_mm_or_si128(sep, punct), cont);
        // Bytes of 128 and up, and control characters other than line ends:
        // rare, so first only noted for the whole block.
        oddAny = _mm_or_si128(oddAny, _mm_andnot_si128(sep, _mm_cmplt_epi8(v[k], c32)));
        const unsigned shift = 16 * k;
        m.sep |= uint64_t(unsigned(_mm_movemask_epi8(sep))) << shift;
        m.cnt |= uint64_t(~unsigned(_mm_movemask_epi8(notCounted)) & 0xFFFFu) << shift;
    }
    if (_mm_movemask_epi8(oddAny)) [[unlikely]] {
        for (int k = 0; k < 4; ++k) {
            const unsigned shift = 16 * k;
            const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v[k], cr), _mm_cmpeq_epi8(v[k], lf));
            const __m128i below32 = _mm_and_si128(_mm_cmplt_epi8(v[k], c32), _mm_cmpgt_epi8(v[k], minus1));
            m.ctl |= uint64_t(unsigned(_mm_movemask_epi8(_mm_andnot_si128(ends, below32)))) << shift;
            m.eol |= uint64_t(unsigned(_mm_movemask_epi8(ends))) << shift;
            m.nul |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v[k], _mm_setzero_si128())))) << shift;
            m.high |= uint64_t(unsigned(_mm_movemask_epi8(v[k]))) << shift;
        }
    }
    return m;
}
#else
inline Masks PortableBuild::classify(const unsigned char *q, bool utf8) { return classifyBytes(q, utf8); }
#endif

template size_t Scanner::scanBlocksWith<PortableBuild>(size_t end);

template Masks classifyBlockWith<PortableBuild>(const unsigned char *q, bool utf8);

} // namespace quorvella
