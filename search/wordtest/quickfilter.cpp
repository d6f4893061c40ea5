// The quick filter for short ASCII words: a word of the pattern's length judged 16 bytes at a time.
#include "quickfilter.h"

#include <algorithm>
#include <cstring>

namespace quorvella {

// Picks, once per pattern, the check that judge runs on each word, and prepares the letters, sum
// and vectors it compares with. A pattern that fits no check leaves on() false.
QuickFilter::QuickFilter(const PatternMatcher &matcher) : length_(matcher.length())
{
#if defined(__SSE2__)
    k_.two = _mm_set1_epi8(2);
    k_.dot = _mm_set1_epi8('.');
    k_.one = _mm_set1_epi8(1);
    k_.semicolon = _mm_set1_epi8(';');
    k_.space = _mm_set1_epi8(' ');
    k_.del = _mm_set1_epi8(127);
    k_.beforeA = _mm_set1_epi8('A' - 1);
    k_.afterZ = _mm_set1_epi8('Z' + 1);
    k_.places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // The constants above are set even for a pattern turned away here, because lowerPlain uses
    // them with the filter off.
    if (!matcher.canMatch() || length_ > 16)
        return;
    const Text &pattern = matcher.pattern();
    const auto any = static_cast<size_t>(std::count(pattern.begin(), pattern.end(), U'?'));
    const bool ascii = std::all_of(pattern.begin(), pattern.end(), [](char32_t c) { return c < 128; });
    size_t distinct = 0;
    for (char32_t c : pattern) {
        // Anagrams share a sum whatever their order: "ad" gives 97 + 100 = 197. So does "bc", so
        // an equal sum only yields Unsure.
        letterSum_ += static_cast<uint32_t>(c | 0x20);
        const auto folded = static_cast<unsigned char>(c | 0x20);
        if (c == U'?' || c >= 128 || std::find(letters_, letters_ + letterCount_, folded) != letters_ + letterCount_)
            continue;
        // Counts on when letters_ is full, so a "?" pattern with nine distinct letters stays Off.
        ++distinct;
        if (letterCount_ < sizeof letters_)
            letters_[letterCount_++] = folded;
    }
    if (any == length_)
        kind_ = Kind::AnyWord;
    else if (!ascii)
        kind_ = Kind::NoAscii;
    else if (any == 0)
        kind_ = Kind::Sum;
    else if (distinct <= sizeof letters_)
        kind_ = Kind::Letters;
    alignas(16) unsigned char lenMask[16] = {};
    std::memset(lenMask, 0xFF, length_);
    k_.len = _mm_load_si128(reinterpret_cast<const __m128i *>(lenMask));
    // Limited to the word's bytes, so that the zeros after it add nothing to the sum.
    k_.lenBit5 = _mm_and_si128(k_.len, _mm_set1_epi8(0x20));
    for (size_t k = 0; k < letterCount_; ++k)
        k_.letters[k] = _mm_set1_epi8(static_cast<char>(letters_[k]));
#else
    (void)matcher;
#endif
}

} // namespace quorvella
