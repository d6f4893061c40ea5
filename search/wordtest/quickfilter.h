// The quick filter for short ASCII words: a word of the pattern's length judged 16 bytes at a time.
#pragma once

#include "match.h"
#include "wordrules.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvella {

// Words of printable ASCII no longer than 16 bytes are judged 16 bytes at a
// time: for a pattern of only "?" each is a match; for one without "?" its
// letters, each with bit 5 set, must add up to the pattern's; for others
// each of the pattern's letters must be there (with bit 5 set on both
// sides). No such word matches a pattern with a character beyond ASCII.
class QuickFilter
{
public:
    explicit QuickFilter(const PatternMatcher &matcher);

    // Off for patterns of more than 16 characters, or without SSE2.
    bool on() const { return kind_ != Kind::Off; }

    enum class Verdict { Unsure, Rejected, Match };

    // The word of the pattern's length at w, with 16 bytes readable there.
    // A Match leaves the word lowercased in `lowered`, zeros after it.
    [[gnu::always_inline]] Verdict judge(const unsigned char *w, char (&lowered)[16]) const
    {
#if defined(__SSE2__)
        // Bytes of the word that stay in it: printable ASCII but the removed punctuation.
        static_assert(holdsForEveryByte([](unsigned char b) {
            return isPlainWordByte(b)
                == (static_cast<signed char>(b) > 32 && static_cast<signed char>(b) < 127
                    && !isRemovedPunctuationByPairs(b));
        }));
        const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(w)), k_.len);
        const unsigned all = (1u << length_) - 1;
        if ((plainBytes(v) & all) != all)
            return Verdict::Unsure;
        switch (kind_) {
        case Kind::NoAscii:
            return Verdict::Rejected;
        case Kind::Letters: {
            const __m128i folded = _mm_or_si128(v, k_.lenBit5);
            for (size_t k = 0; k < letterCount_; ++k) {
                const __m128i hit = _mm_cmpeq_epi8(folded, k_.letters[k]);
                if (!(unsigned(_mm_movemask_epi8(hit)) & all))
                    return Verdict::Rejected;
            }
            return Verdict::Unsure;
        }
        case Kind::Sum: {
            const __m128i folded = _mm_or_si128(v, k_.lenBit5);
            const __m128i sums = _mm_sad_epu8(folded, _mm_setzero_si128());
            if (unsigned(_mm_cvtsi128_si32(sums)) + unsigned(_mm_extract_epi16(sums, 4)) != letterSum_)
                return Verdict::Rejected;
            return Verdict::Unsure;
        }
        case Kind::AnyWord:
            _mm_storeu_si128(reinterpret_cast<__m128i *>(lowered), lowerAscii(v));
            return Verdict::Match;
        case Kind::Off:
            break;
        }
#else
        (void)w;
        (void)lowered;
#endif
        return Verdict::Unsure;
    }

    // A word of any length up to 16 at w, with 16 bytes readable there: whether
    // it is all printable ASCII but the removed punctuation, and if so, the
    // word lowercased in `lowered`, zeros after it. Works whether on() or not.
    bool lowerPlain(const unsigned char *w, size_t n, char (&lowered)[16]) const
    {
#if defined(__SSE2__)
        const __m128i inWord = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(n)), k_.places);
        const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(w)), inWord);
        const unsigned all = (1u << n) - 1;
        if ((plainBytes(v) & all) != all)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(lowered), lowerAscii(v));
        return true;
#else
        (void)w;
        (void)n;
        (void)lowered;
        return false;
#endif
    }

private:
#if defined(__SSE2__)
    // A bit for each of the 16 bytes that stays in a word.
    unsigned plainBytes(__m128i v) const
    {
        const __m128i punct = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, k_.two), k_.dot),
                                           _mm_cmpeq_epi8(_mm_or_si128(v, k_.one), k_.semicolon));
        return unsigned(_mm_movemask_epi8(
            _mm_andnot_si128(punct, _mm_and_si128(_mm_cmpgt_epi8(v, k_.space), _mm_cmplt_epi8(v, k_.del)))));
    }
    __m128i lowerAscii(__m128i v) const
    {
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, k_.beforeA), _mm_cmplt_epi8(v, k_.afterZ));
        return _mm_add_epi8(v, _mm_and_si128(upper, k_.space));
    }
#endif

    enum class Kind : uint8_t { Off, AnyWord, Sum, Letters, NoAscii };
    Kind kind_ = Kind::Off;
    size_t length_ = 0;
    uint32_t letterSum_ = 0;
    unsigned char letters_[8] = {};
    size_t letterCount_ = 0;
#if defined(__SSE2__)
    // Its vectors, made once: built from constants at each word, they cost
    // the processor's shuffle port more than the judging.
    struct Vectors
    {
        __m128i len, lenBit5, two, dot, one, semicolon, space, del, beforeA, afterZ, places;
        __m128i letters[8];
    } k_{};
#endif
};

} // namespace quorvella
